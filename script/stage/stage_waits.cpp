#include "script/stage/stage_waits.h"

#include "platform/graphics/slot_table.h"

TransitionStateBlock TransitionState = {0, 0, 0, 9, 10, 0, 0, 0};
PlaneEffectStateBlock PlaneMotionState;
PlaneEffectStateBlock PlaneTweenState;
ScreenEffectStateBlock ScreenEffectState;
ViewStateBlock ViewState;

void ExchangeCaptureSlots() {
  TransitionState.shownSlot = TransitionState.nextSlot;
  TransitionState.nextSlot = TransitionState.nextSlot == kSlotCaptureFirst ? kSlotCaptureSecond : kSlotCaptureFirst;
}
