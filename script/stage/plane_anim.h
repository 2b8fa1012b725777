// Plane animations: the timed frame sequences of an animated plane. What the
// composer needs of them.
#pragma once
#include "platform/host/kelt_types.h"

// One frame that a running (or held) sequence shows now.
struct PlaneAnimFrameDraw {
  i32 frame;     // n: the frame's slot is the plane's picture slot + n (n > 0)
  i32 x, y;      // placement from the frame record, picture pixels
  i32 width, height;
  u32 colorKey;  // the frame record's key word
  float fade;    // 1.0 opaque; below 1.0 the frame crossfades in
};

// Steps every sequence of the planes from firstPlane on; 1 when a shown
// frame changed.
u32 TickPlaneAnimations(int firstPlane, u32 nowMs);
// The current frames of a plane's sequences in sequence order; returns how
// many were written (at most maxFrames).
int GetPlaneAnimFrames(int plane, u32 nowMs, PlaneAnimFrameDraw* out, int maxFrames);
// Name of the animation an animated plane plays (for its ".mos" mask); "" when none.
const char* GetPlaneAnimName(int plane);

bool IsPlaneAnimationRunning();
void ClearPlaneAnimationsRunning();  // every sequence of the seven planes
// Moves the start time of every active sequence of the present planes by shiftMs (a pause).
void ShiftPlaneAnimClocks(u32 shiftMs);
// The planes' animation frames (of the present planes) released and the
// seven animation records cleared.
void ClearPlaneAnims();
