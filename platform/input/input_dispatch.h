// Once per frame: who is playing with what (mouse or keys), the four input
// handlers in their fixed order, and the skip key.
#pragma once
#include "platform/input/input_poller.h"

// Returns the button activity: 1 when the left button is held or the right,
// third or fourth button went down this frame. *skipKeyHeld = a Ctrl key or
// controller bit 13 held.
u32 DispatchInput(InputRecord* keyboard, InputRecord* pad, u32 now, u32* skipKeyHeld);
