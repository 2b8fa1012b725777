#include "platform/sound/sound_system.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN SoundSystem* SoundSystemObject = nullptr;
KELT_STANDIN SoundSystem* InitSoundSystem(SoundSystem* system, HostWindow* window, int globalFocus) {
  system->status = 0;
  system->musicToggle[0] = system->musicToggle[1] = 0;
  system->device = nullptr;
  return system;
}
KELT_STANDIN void DeleteSoundSystem(SoundSystem* system) { delete system; }
KELT_STANDIN void SetAllSoundsPaused(int paused) {}
KELT_STANDIN bool IsSoundSlotPlaying(int slot) { return false; }
KELT_STANDIN void StopSoundSlot(int slot) {}
KELT_STANDIN int PlaySeOrVoice(int slot, const char* name, int isVoice, int volume, int loops, int fadeIn, int fadeMs, int startDelayMs, int pan, int reverbPreset) {
  return 0;
}
KELT_STANDIN void FadeOutSoundSlot(int slot, u32 ms) {}
KELT_STANDIN void StopScriptSounds(u32 musicFadeMs) {}
