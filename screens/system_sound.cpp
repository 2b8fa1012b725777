/*
 * Uses a system sound's enum value as the index of a table that gives its file and slot.
 */
#include "screens/system_sound.h"

#include "state/user_settings.h"
#include "platform/sound/sound_system.h"

SystemSound LastSystemSound = kSoundNone;

void PlaySystemSound(SystemSound sound) {
  struct Entry {
    const char* file;
    int slot;
  };
  static const Entry kEntries[] = {
      {nullptr, 0}, {"sysse01.ogg", 6}, {"sysse02.ogg", 5}, {"sysse02.ogg", 7}, {"sysse03.ogg", 5}};
  // Keeps the index within the five rows of kEntries, 0-4; a rejected value leaves LastSystemSound
  // unchanged.
  if (sound == kSoundNone || sound > kSoundCancel) return;
  LastSystemSound = sound;
  if (GameSettings.Mute[2]) return;
  const Entry& e = kEntries[sound];
  PlaySeOrVoice(e.slot, e.file, 0, static_cast<int>(GameSettings.Volume[2]), 0, 0, 0, 0, 0, 0);
}
