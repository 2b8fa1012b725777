// Filters applied to a plane's picture.
#pragma once
#include "platform/host/kelt_types.h"

int ApplyPlaneFilter(int plane, u32 kind, u32 strength, int reapply);  // re-applied after a display reset
