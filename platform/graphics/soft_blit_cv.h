// The image-library halves of the scaled and rotated blits (32-bit surfaces).
#pragma once
#include "platform/graphics/soft_blit_pixels.h"

// Scales sr of src into dr of dst; both rectangles non-empty and at most
// kSoftBlitMaxSide a side. Returns 0 when the library fails.
u32 CvScaleRect(const PixelAccess& src, const Rect& sr, const u8* srcAlpha, const PixelAccess& dst, const Rect& dr,
                u8* dstAlpha);

u32 CvRotate(const PixelAccess& src, const u8* srcAlpha, const PixelAccess& dst, const Rect& dr, u8* dstAlpha,
             double scale, double angle, double dstCentreX, double dstCentreY, double srcCentreX,
             double srcCentreY);
