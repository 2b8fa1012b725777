// Picture filters and small drawing operations on slots. Rectangles are
// clamped in place to the slot's picture (and to the 1280x720 game picture).
#pragma once
#include "platform/host/kelt_types.h"

u32 InvertRect(int slot, Rect* rect);
u32 ColorFilterRect(int slot, Rect* rect, int mode);  // 1 sepia, 2 false colour, else grey
// Opacity and colour are levels 0-15 (larger ones count as 15).
u32 DrawTranslucentBox(const Rect* rect, u32 opacity, int slot, u32 r, u32 g, u32 b);

// Box blur of size 2n + 3 on 32-bit slots, n passes of the 3x3 blur on
// others; the alpha plane (one byte a pixel, pitch = width) is filtered with
// the colours. A negative n is refused, and on 32-bit slots so is one whose
// box would be wider than 46340.
u32 BlurSlot(int slot, u8* alphaPlane, int n);
// Sharpening of the given strength (negative refused), as BlurSlot.
u32 ConvolveSlot(int slot, u8* alphaPlane, int strength);
// One pass of a 3x3 kernel (row order, top-left first) over the whole slot,
// edges replicated; sums are divided by divisor and held to 0-255.
// Surfaces of fewer than 3 rows are refused.
u32 Filter3x3(int slot, int divisor, u8* alphaPlane, const int kernel[9]);

// The screen image shrunk to 0.121875 of its size as three planes (blue,
// green, red) in one malloc'd block; null when it cannot be made.
u8* CaptureThumbnailPlanes(u32* width, u32* height);
int CaptureThumbnail();  // into ThumbnailPixels; 1 when captured
void FreeThumbnail();
