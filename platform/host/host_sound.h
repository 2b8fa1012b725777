// The sound output of the host: one device and looping ring buffers played
// through it. A ring behaves like a hardware secondary buffer: the caller
// writes PCM at byte offsets, starts looping playback and reads the play
// cursor; the host hands the ring to the mixer in short queued segments
// behind the scenes. Volumes and pans are in hundredths of a decibel
// (0 = full, -10000 = silence; pans attenuate the opposite side).
//
// Every function may be called from any thread; one device is open at a time.
#pragma once
#include "platform/host/kelt_types.h"

struct HostSoundDevice;
struct HostSoundBuffer;

constexpr i32 kHostSoundSilence = -10000;  // hundredths of a decibel
constexpr int kHostReverbPresets = 30;     // environment numbers 0-29

// Opens the default output (ALSOFT_DRIVERS chooses the back end; "null"
// opens a device that plays to nowhere). On failure returns null and sets
// *failedStep to -1 (no device), -2 (no context) or -3 (context not usable).
HostSoundDevice* HostOpenSoundDevice(int* failedStep);
// A device that mixes only when HostRenderSound asks: tests listen through
// it and the fixed-step clock keeps sound time in step with game time.
// Stereo float output at rate frames per second. Null on failure.
HostSoundDevice* HostOpenLoopbackSoundDevice(u32 rate);
bool HostSoundDeviceIsLoopback(const HostSoundDevice* device);
u32 HostSoundDeviceRate(const HostSoundDevice* device);
// Loopback devices only: mixes frames of interleaved stereo float into out
// (null: the mix is made and thrown away).
void HostRenderSound(HostSoundDevice* device, float* out, u32 frames);
// Whether the game's window has the input focus; the window's focus events
// report it (it starts focused). Rings without global focus follow it.
void HostSoundSetFocus(bool focused);
// Every buffer of the device must have been destroyed.
void HostCloseSoundDevice(HostSoundDevice* device);

// A ring of bytes of 16-bit signed PCM (channels 1 or 2, rate 8,000-192,000).
// Starts stopped, filled with silence, cursor at 0, full volume, centred.
// Without globalFocus the ring is muted (it plays on, unheard) while the
// game's window does not have the focus. Null when the format is refused or
// the mixer has no voice left.
HostSoundBuffer* HostCreateSoundBuffer(HostSoundDevice* device, u32 channels, u32 rate, u32 bytes, bool globalFocus);
void HostDestroySoundBuffer(HostSoundBuffer* buffer);
u32 HostSoundBufferBytes(const HostSoundBuffer* buffer);
// Copies bytes into the ring at offset, wrapping at its end; data null
// writes silence. Offsets and lengths are cut to the ring.
void HostSoundBufferWrite(HostSoundBuffer* buffer, u32 offset, const void* data, u32 bytes);
// Starts or resumes looping playback at the cursor; Stop keeps the cursor.
void HostSoundBufferPlay(HostSoundBuffer* buffer);
void HostSoundBufferStop(HostSoundBuffer* buffer);
// The play cursor as a byte offset into the ring. Also hands the next
// segments to the mixer, so a playing ring must be asked regularly
// (at least every 100 ms).
u32 HostSoundBufferPosition(HostSoundBuffer* buffer);
void HostSoundBufferSetVolume(HostSoundBuffer* buffer, i32 hundredthsDb);
void HostSoundBufferSetPan(HostSoundBuffer* buffer, i32 hundredthsDb);
// Sends the ring through the reverb of environment preset 1-29 (0: none).
// 0 when the device has no reverb or the preset is out of range.
int HostSoundBufferSetReverb(HostSoundBuffer* buffer, int preset);

// Linear gain of a level in hundredths of a decibel: 10^(l / 2000), 0 at or
// below silence, 1 at 0 and above.
float HostSoundGain(i32 hundredthsDb);
