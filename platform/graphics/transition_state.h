// The running screen transition and the pair of capture slots it turns
// between: the stage, the screens, the chip transition and the movie all
// read which slot is shown.
#pragma once
#include "platform/host/kelt_types.h"

// Not saved.
struct TransitionStateBlock {
  u32 on;
  u32 step;
  u32 kind;
  u32 shownSlot;     // 9 or 10
  u32 nextSlot;      // the other one
  u32 startTime;     // ms clock
  u32 durationMs;
  u32 timeLimitMs;   // 0 = none
  u32 firstStepDone; // the skip rules were applied at the first step
};
extern TransitionStateBlock TransitionState;

// The shown capture slot takes the next one's number; the next becomes the other of 9 and 10.
void ExchangeCaptureSlots();
