// The two painting primitives of smoothed text: the colour layer of a glyph
// box as a vertical two-colour gradient, and the growth of a glyph's coverage
// in the 8-bit text layer that turns a blended edge colour into an outline.
#pragma once
#include "platform/host/kelt_types.h"

// Paints rect on the slot from colourA (top row) towards colourB, one row at a
// time; colours are 0x00RRGGBB. The rectangle is cut to the surface. Returns 0
// for an empty slot or a zero height, else 1 (a negative height paints nothing).
u32 GradientFillRect(u32 colourA, const Rect* rect, int slot, u32 colourB);

// Raises the 3x3 neighbourhood of every covered glyph pixel in the plane to
// 4 x coverage (at most 255). Glyph pixel (i, j) lies at plane byte
// startOffset + j * planePitch + i; neighbours outside the plane's rows or
// outside the pixel's own plane row are skipped. Returns 1.
u32 DilateGlyphOutline(u8* plane, i32 planePitch, i32 planeRows, i64 startOffset, const u8* glyphBits, i32 width,
                       i32 height);
// The same with the glyph's top-left corner at column x, row y of the plane,
// which may lie left of or above the plane (those pixels are cut, not wrapped).
u32 DilateGlyphOutlineAt(u8* plane, i32 planePitch, i32 planeRows, i32 x, i32 y, const u8* glyphBits, i32 width,
                         i32 height);

// Row pitch of a grey glyph bitmap of the given width.
inline i32 GlyphBitmapPitch(i32 width) { return (width + 3) & ~3; }
