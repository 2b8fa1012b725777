/*
 * Keeps the transition record and flips its capture slots between shown and next.
 */
#include "platform/graphics/transition_state.h"

#include "platform/graphics/slot_table.h"

TransitionStateBlock TransitionState = {0, 0, 0, kSlotCaptureFirst, kSlotCaptureSecond, 0, 0, 0};

void ExchangeCaptureSlots() {
  // Read before nextSlot is overwritten.
  TransitionState.shownSlot = TransitionState.nextSlot;
  TransitionState.nextSlot = TransitionState.nextSlot == kSlotCaptureFirst ? kSlotCaptureSecond : kSlotCaptureFirst;
}
