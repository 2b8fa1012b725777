// The final pass: the screen image (slot 1) onto the back buffer, the last
// step of every frame.
#pragma once
#include "platform/host/kelt_types.h"

// The rectangle of slot 0 that the image-library scaling fills: the screen
// fit's quad, cut to slot 0 (width x height); source is narrowed to match.
// Returns 0 when nothing of it lies inside.
int FinalPassFitRect(i32 width, i32 height, Rect* fit, Rect* source);

// Slot 1 onto the back buffer. chipFrame: the chip transition drew slot 0
// itself.
void RunFinalPass(int chipFrame);
