// Environment reverb through the mixer's effect extension. The environments
// are numbered as the I3DL2 guideline lists them; the mixer's preset table has
// most of them, and the seven it lacks are given from their I3DL2 values.
#include <AL/efx-presets.h>

#include <cmath>

#include "platform/host/host_clock.h"
#include "platform/host/host_sound_internal.h"

namespace {
// Gives each sound ring an optional send to a shared reverb, one effect and slot per environment
// number. Loading fills these function pointers and sets the device's efx flag, which the other
// entry points test before they use a pointer. Choosing a preset builds its slot on first use and
// counts the ring as a user; leaving lowers the count and notes the time when it reaches zero. A
// periodic sweep then deletes slots whose tail has run out. Slots, effects and counts are guarded
// by the device's reverb lock, taken after a ring's own lock when both are held.
LPALGENEFFECTS p_alGenEffects;
LPALDELETEEFFECTS p_alDeleteEffects;
LPALEFFECTI p_alEffecti;
LPALEFFECTF p_alEffectf;
LPALEFFECTFV p_alEffectfv;
LPALGENAUXILIARYEFFECTSLOTS p_alGenAuxiliaryEffectSlots;
LPALDELETEAUXILIARYEFFECTSLOTS p_alDeleteAuxiliaryEffectSlots;
LPALAUXILIARYEFFECTSLOTI p_alAuxiliaryEffectSloti;

// An I3DL2 environment: room and reflection levels in hundredths of a
// decibel, times in seconds, diffusion and density in percent.
struct I3dl2 {
  // The table below fills these fields by position, so their order must match its rows.
  int room, roomHF;
  float rolloff, decay, decayHFRatio;
  int reflections;
  float reflectionsDelay;
  int reverb;
  float reverbDelay, diffusion, density, hfReference;
};

// Starts from the generic preset so that fields I3DL2 does not have, such as echo, modulation and
// the pan vectors, still hold valid values.
EFXEAXREVERBPROPERTIES FromI3dl2(const I3dl2& e) {
  EFXEAXREVERBPROPERTIES p = EFX_REVERB_PRESET_GENERIC;
  // Hundredths of a decibel to linear gain: a room of -1000 gives 10^-0.5, about 0.316. Unlike
  // HostSoundGain it goes above 1 for positive levels: 200 gives about 1.26.
  auto gain = [](int mb) { return std::pow(10.0f, float(mb) / 2000.0f); };
  p.flDensity = e.density / 100.0f;
  p.flDiffusion = e.diffusion / 100.0f;
  p.flGain = gain(e.room);
  p.flGainHF = gain(e.roomHF);
  p.flGainLF = 1.0f;
  p.flDecayTime = e.decay;
  p.flDecayHFRatio = e.decayHFRatio;
  p.flDecayLFRatio = 1.0f;
  // 3.16 and, for the late reverb, 10.0 are the largest gains the effect extension accepts; a
  // higher value would be refused with an error.
  p.flReflectionsGain = std::fmin(gain(e.reflections), 3.16f);
  p.flReflectionsDelay = e.reflectionsDelay;
  p.flLateReverbGain = std::fmin(gain(e.reverb), 10.0f);
  p.flLateReverbDelay = e.reverbDelay;
  p.flHFReference = e.hfReference;
  p.flRoomRolloffFactor = e.rolloff;
  return p;
}

// The index is the environment number, so the order of the rows is part of the interface. There is
// no range check here: callers pass 0-29.
const EFXEAXREVERBPROPERTIES& Preset(int n) {
  // Built once, on the first call; C++ makes that first construction safe between threads.
  static const EFXEAXREVERBPROPERTIES table[kHostReverbPresets] = {
      FromI3dl2({-1000, -100, 0.0f, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100.0f, 100.0f, 5000.0f}),  // default
      EFX_REVERB_PRESET_GENERIC,
      EFX_REVERB_PRESET_PADDEDCELL,
      EFX_REVERB_PRESET_ROOM,
      EFX_REVERB_PRESET_BATHROOM,
      EFX_REVERB_PRESET_LIVINGROOM,
      EFX_REVERB_PRESET_STONEROOM,
      EFX_REVERB_PRESET_AUDITORIUM,
      EFX_REVERB_PRESET_CONCERTHALL,
      EFX_REVERB_PRESET_CAVE,
      EFX_REVERB_PRESET_ARENA,
      EFX_REVERB_PRESET_HANGAR,
      EFX_REVERB_PRESET_CARPETEDHALLWAY,
      EFX_REVERB_PRESET_HALLWAY,
      EFX_REVERB_PRESET_STONECORRIDOR,
      EFX_REVERB_PRESET_ALLEY,
      EFX_REVERB_PRESET_FOREST,
      EFX_REVERB_PRESET_CITY,
      EFX_REVERB_PRESET_MOUNTAINS,
      EFX_REVERB_PRESET_QUARRY,
      EFX_REVERB_PRESET_PLAIN,
      EFX_REVERB_PRESET_PARKINGLOT,
      EFX_REVERB_PRESET_SEWERPIPE,
      EFX_REVERB_PRESET_UNDERWATER,
      FromI3dl2({-1000, -600, 0.0f, 1.10f, 0.83f, -400, 0.005f, 500, 0.010f, 100.0f, 100.0f, 5000.0f}),   // small room
      FromI3dl2({-1000, -600, 0.0f, 1.30f, 0.83f, -1000, 0.010f, -200, 0.020f, 100.0f, 100.0f, 5000.0f}), // medium room
      FromI3dl2({-1000, -600, 0.0f, 1.50f, 0.83f, -1600, 0.020f, -1000, 0.040f, 100.0f, 100.0f, 5000.0f}),// large room
      FromI3dl2({-1000, -600, 0.0f, 1.80f, 0.70f, -1300, 0.015f, -800, 0.030f, 100.0f, 100.0f, 5000.0f}), // medium hall
      FromI3dl2({-1000, -600, 0.0f, 1.80f, 0.70f, -2000, 0.030f, -1400, 0.060f, 100.0f, 100.0f, 5000.0f}),// large hall
      FromI3dl2({-1000, -200, 0.0f, 1.30f, 0.90f, 0, 0.002f, 0, 0.010f, 100.0f, 75.0f, 5000.0f}),         // plate
  };
  return table[n];
}

// Sets the effect from the preset: the extended reverb when the mixer has
// it, the standard one (a subset of the same fields) otherwise.
void SetEffect(ALuint effect, const EFXEAXREVERBPROPERTIES& r) {
  // Clears an older error, so that the check after the next call tells only whether the mixer
  // knows the extended type.
  alGetError();
  p_alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
  if (alGetError() == AL_NO_ERROR) {
    p_alEffectf(effect, AL_EAXREVERB_DENSITY, r.flDensity);
    p_alEffectf(effect, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
    p_alEffectf(effect, AL_EAXREVERB_GAIN, r.flGain);
    p_alEffectf(effect, AL_EAXREVERB_GAINHF, r.flGainHF);
    p_alEffectf(effect, AL_EAXREVERB_GAINLF, r.flGainLF);
    p_alEffectf(effect, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
    p_alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
    p_alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
    p_alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
    p_alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
    // Pans are vectors of three floats and need the vector setter.
    p_alEffectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
    p_alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
    p_alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
    p_alEffectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
    p_alEffectf(effect, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
    p_alEffectf(effect, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
    p_alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
    p_alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
    p_alEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
    p_alEffectf(effect, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
    p_alEffectf(effect, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
    p_alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
    p_alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
    return;
  }
  // The standard reverb has no low-frequency gain or decay ratio, pans, echo, modulation or
  // reference frequencies, so those fields are left out.
  p_alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
  p_alEffectf(effect, AL_REVERB_DENSITY, r.flDensity);
  p_alEffectf(effect, AL_REVERB_DIFFUSION, r.flDiffusion);
  p_alEffectf(effect, AL_REVERB_GAIN, r.flGain);
  p_alEffectf(effect, AL_REVERB_GAINHF, r.flGainHF);
  p_alEffectf(effect, AL_REVERB_DECAY_TIME, r.flDecayTime);
  p_alEffectf(effect, AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
  p_alEffectf(effect, AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
  p_alEffectf(effect, AL_REVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
  p_alEffectf(effect, AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
  p_alEffectf(effect, AL_REVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
  p_alEffectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
  p_alEffectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
  p_alEffecti(effect, AL_REVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
}

// Stores null in the pointer and returns false when the mixer lacks the function.
template <typename F>
bool Load(F* out, const char* name) {
  *out = reinterpret_cast<F>(alGetProcAddress(name));
  return *out != nullptr;
}
}  // namespace

// Needs the device's context to be current, as MakeContext arranges. The chain stops at the first
// missing function, which leaves efx false and the ring functions here without effect.
void HostSoundLoadReverb(HostSoundDevice* d) {
  d->efx = alcIsExtensionPresent(d->device, "ALC_EXT_EFX") && Load(&p_alGenEffects, "alGenEffects") &&
           Load(&p_alDeleteEffects, "alDeleteEffects") && Load(&p_alEffecti, "alEffecti") &&
           Load(&p_alEffectf, "alEffectf") && Load(&p_alEffectfv, "alEffectfv") &&
           Load(&p_alGenAuxiliaryEffectSlots, "alGenAuxiliaryEffectSlots") &&
           Load(&p_alDeleteAuxiliaryEffectSlots, "alDeleteAuxiliaryEffectSlots") &&
           Load(&p_alAuxiliaryEffectSloti, "alAuxiliaryEffectSloti");
}

namespace {
// Callers hold the device's reverb lock.
void DropSlot(HostSoundDevice* d, int preset) {
  // The slot goes before the effect it was loaded from. A slot that a source still sends to cannot
  // be deleted, so its rings must have left first. The zeros below make the next use build a new
  // pair.
  if (d->reverbSlot[preset]) p_alDeleteAuxiliaryEffectSlots(1, &d->reverbSlot[preset]);
  if (d->reverbEffect[preset]) p_alDeleteEffects(1, &d->reverbEffect[preset]);
  d->reverbSlot[preset] = d->reverbEffect[preset] = 0;
}

// Preset 0 means no reverb and has no count. The test for a zero count keeps the unsigned counter
// from wrapping.
void LeaveReverb(HostSoundDevice* d, int preset) {
  if (preset <= 0 || preset >= kHostReverbPresets || !d->reverbUsers[preset]) return;
  if (--d->reverbUsers[preset] == 0) d->reverbIdleSince[preset] = HostTimeMs();
}

// How long an environment sounds on after its last input: the reverb has
// fallen by 60 dB after its decay time, which starts after the delays.
u32 TailMs(int preset) {
  // Large hall (28): 1.80 s decay plus 0.030 s and 0.060 s of delays, with 100 ms to spare, gives
  // about 1,990 ms.
  const EFXEAXREVERBPROPERTIES& p = Preset(preset);
  return u32((p.flDecayTime + p.flReflectionsDelay + p.flLateReverbDelay) * 1000.0f) + 100;
}
}  // namespace

// Runs while the context is still current, and drops slots whatever their idle time.
void HostSoundFreeReverb(HostSoundDevice* d) {
  if (!d->efx) return;
  std::lock_guard<std::mutex> g(d->reverbLock);
  for (int i = 0; i < kHostReverbPresets; ++i) DropSlot(d, i);
}

void HostSoundDetachReverb(HostSoundBuffer* b) {
  if (!b->reverb || !b->device->efx) return;
  // The send is cut before the count drops, so a slot counted as idle has no source feeding it.
  alSource3i(b->source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
  std::lock_guard<std::mutex> g(b->device->reverbLock);
  LeaveReverb(b->device, b->reverb);
  b->reverb = 0;
}

void HostSoundReleaseIdleReverb(HostSoundDevice* d) {
  if (!d->efx) return;
  std::lock_guard<std::mutex> g(d->reverbLock);
  const u32 now = HostTimeMs();
  // Starts at 1 because preset 0 never gets a slot.
  for (int i = 1; i < kHostReverbPresets; ++i) {
    if (d->reverbSlot[i] && !d->reverbUsers[i] && TimeSince(now, d->reverbIdleSince[i]) >= TailMs(i)) DropSlot(d, i);
  }
}

// Takes the new environment before leaving the old one. If building the slot fails, it returns 0
// and the ring keeps the reverb it had.
int HostSoundBufferSetReverb(HostSoundBuffer* b, int preset) {
  if (!b || preset < 0 || preset >= kHostReverbPresets) return 0;
  HostSoundDevice* d = b->device;
  if (!d->efx) return 0;
  ALuint slot = 0;
  if (preset) {
    std::lock_guard<std::mutex> g(d->reverbLock);
    if (!d->reverbSlot[preset]) {
      alGetError();
      ALuint effect = 0;
      p_alGenEffects(1, &effect);
      if (alGetError() != AL_NO_ERROR) return 0;
      SetEffect(effect, Preset(preset));
      p_alGenAuxiliaryEffectSlots(1, &slot);
      // The effect is not recorded in the device yet, so it must be deleted here or it would leak.
      if (alGetError() != AL_NO_ERROR) {
        p_alDeleteEffects(1, &effect);
        return 0;
      }
      p_alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, ALint(effect));
      d->reverbSlot[preset] = slot;
      d->reverbEffect[preset] = effect;
    }
    slot = d->reverbSlot[preset];
    ++d->reverbUsers[preset];  // before the lock is let go, so the slot stays
  }
  // The reverb lock was let go above and is taken again below: holding it while waiting for the
  // ring's lock would reverse the order used by HostSoundDetachReverb and could deadlock.
  std::lock_guard<std::mutex> g(b->lock);
  // For preset 0 slot is still 0, the null slot, which ends the send.
  alSource3i(b->source, AL_AUXILIARY_SEND_FILTER, ALint(slot), 0, AL_FILTER_NULL);
  std::lock_guard<std::mutex> gr(d->reverbLock);
  // Choosing the same preset again raises its count from 1 to 2 and brings it back to 1 here, so
  // the slot never looks idle in between.
  LeaveReverb(d, b->reverb);
  b->reverb = preset;
  return 1;
}
