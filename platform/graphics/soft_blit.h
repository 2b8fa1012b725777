// Scaled software blits between two surfaces.
#pragma once
#include "platform/host/host_surface.h"
#include "platform/host/kelt_types.h"

// Scales srcRect of srcSurface into dstRect of dstSurface; both rectangles must
// lie inside their surfaces. The alpha planes are given together or not at
// all; filter smooths; colourKey keeps the source's key pixels exact. 1/0.
u32 SoftBlit(const Rect* srcRect, HostSurface* dstSurface, HostSurface* srcSurface, const Rect* dstRect,
             u8* dstAlphaPlane, const u8* srcAlphaPlane, int filter, int colourKey);
