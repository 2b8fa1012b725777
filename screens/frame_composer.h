// The per-frame composer: what is drawn into the screen image (slot 1) each
// pass of the main loop and in which order: the stage, the effects over it,
// the message, choice and face windows, and every open screen and dialog.
// It stands above the rooms whose drawing it orders.
#pragma once
#include "platform/host/kelt_types.h"

// One frame. dtMs: length of the previous main-loop pass; nowMs: the clock
// value the pass started with; skipKeyHeld: from the input dispatch.
void DrawFrame(u32 dtMs, u32 nowMs, i32 skipKeyHeld);

// After a display reset: the stage and the open screen drawn again.
void RestoreDisplayAssets();

// Frame-counted steps of a frame: dt / 15, at least 1; steps at most 8.
void FrameSteps(u32 dtMs, int* steps, int* rawSteps);
