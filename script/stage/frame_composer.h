// The per-frame composer: what is drawn into the screen image (slot 1) each
// pass of the main loop and in which order, and the final pass that takes
// the picture onto the back buffer.
#pragma once
#include "platform/graphics/transition_state.h"  // the capture pair the frame turns between
#include "platform/host/kelt_types.h"

// One frame. dtMs: length of the previous main-loop pass; nowMs: the clock
// value the pass started with; skipKeyHeld: from the input dispatch.
void DrawFrame(u32 dtMs, u32 nowMs, i32 skipKeyHeld);

// After a display reset: the stage and the open screen drawn again.
void RestoreDisplayAssets();

// Frame-counted steps of a frame: dt / 15, at least 1; steps at most 8.
void FrameSteps(u32 dtMs, int* steps, int* rawSteps);

// The rectangle of slot 0 that the image-library scaling fills: the screen
// fit's quad, cut to slot 0 (width x height); source is narrowed to match.
// Returns 0 when nothing of it lies inside.
int FinalPassFitRect(i32 width, i32 height, Rect* fit, Rect* source);

// The last step of DrawFrame: slot 1 onto the back buffer. chipFrame: the
// chip transition drew slot 0 itself.
void RunFinalPass(int chipFrame);
