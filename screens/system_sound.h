// The short sounds of the system: cursor moved, decide, cancel, and the
// quick save's "done".
#pragma once
#include "platform/host/kelt_types.h"

enum SystemSound : u32 {
  kSoundNone = 0,
  kSoundCursor,         // "sysse01.ogg", effect slot 6
  kSoundDecide,         // "sysse02.ogg", slot 5
  kSoundQuickSaveDone,  // "sysse02.ogg", slot 7
  kSoundCancel,         // "sysse03.ogg", slot 5
};

// Plays at the system-sound volume unless system sounds are muted.
void PlaySystemSound(SystemSound sound);
// The last system sound asked for (muted or not); the input handlers' callers
// and the tests read it, kSoundNone after ResetLastSystemSound.
extern SystemSound LastSystemSound;
inline void ResetLastSystemSound() { LastSystemSound = kSoundNone; }
