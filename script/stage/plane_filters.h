// Filters applied to a plane's picture (0 the 3x3 sharpening, 1 the box
// blur), accumulated on the loaded surfaces.
#pragma once
#include "platform/host/kelt_types.h"

constexpr u32 kPlaneFilterKinds = 2;

// Runs the filter over the plane's picture (and every further frame of its
// animation). Without reapply a plane already filtered with another kind
// refuses, and the strength is added to the plane's record. 0 on a refusal
// or a failed filter (kind above 1, negative strength, no picture).
int ApplyPlaneFilter(int plane, u32 kind, u32 strength, int reapply);  // re-applied after a display reset
