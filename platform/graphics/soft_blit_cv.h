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

// The library's cubic resize of an 8-bit picture of cn interleaved channels,
// byte for byte, in a fraction of its time: sw x sh from src into dw x dh at
// dst (rows srcStep and dstStep bytes apart). Edges repeat.
void ResizeCubic8(const u8* src, int sw, int sh, size_t srcStep, u8* dst, int dw, int dh, size_t dstStep, int cn);

// The library's affine warp of an 8-bit picture of cn (1-4) interleaved
// channels, byte for byte: matrix (2x3, rows first) takes source places to
// dw x dh at dst, as the library is handed it; what falls outside the source
// is 0. INTER_LINEAR, INTER_CUBIC or INTER_AREA (drawn as INTER_LINEAR, as the
// library does). Bands of rows are shared with the picture-job workers.
void WarpAffine8(const u8* src, int sw, int sh, size_t srcStep, u8* dst, int dw, int dh, size_t dstStep, int cn,
                 const double matrix[6], int interpolation);
