// The pushes with their trails (kinds 28-31) in one pass over the rows.
#pragma once
#include "platform/host/kelt_types.h"

// dst shows b moved up (vertical) or left by offset with a entering in the
// freed strip; then the trail picture work is blended over it by
// trailAlpha, the shown picture by shownAlpha, and work takes the result.
// False (nothing drawn) when the pictures differ in size or depth.
bool PushTrailScreen(int dst, int work, int a, int b, int shown, bool vertical, i32 offset, u32 trailAlpha,
                     u32 shownAlpha);
