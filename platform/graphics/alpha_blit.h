// The one software blend of the program: a rectangle of an "over" picture is
// mixed onto a rectangle of a "base" picture and written into a destination,
// all three being surface slots (-1 the back buffer).
#pragma once
#include <cstddef>

#include "platform/graphics/alpha_blit_rows.h"
#include "platform/host/host_surface.h"
#include "platform/host/kelt_types.h"

// Bits of the last argument of AlphaBlit (plain numbers, so that callers can
// combine and choose them freely).
constexpr u32 kAlphaBlitColorKey = 1;  // over pixels equal to the over surface's key leave the base pixel
constexpr u32 kAlphaBlitMask = 2;      // alpha from an 8-bit mask plane (m gives m + 1, 0 stays 0); opacity ignored
constexpr u32 kAlphaBlitAdditive = 4;  // over * alpha is added to the base with saturation
// When the destination is the base at the same place, pixels of alpha 0 are
// not written at all: their colour would come out as the base's anyway, and
// only the unused top byte of a 32-bit pixel, which the blend clears, stays
// as it was. For mostly clear pictures, whose clear spans then cost next to
// nothing. Ignored for any other destination.
constexpr u32 kAlphaBlitSkipClear = 8;

struct BlitSize {
  i32 width;
  i32 height;
};

// Alpha runs 0-256, 256 being the over pixel alone. opacity: low 16 bits,
// capped at 255. maskPlane: the byte of over pixel (x, y) is at
// y * overWidth + x; null unless kAlphaBlitMask is set. The rectangle is
// clipped against all three surfaces. Returns 1 (also when nothing was left
// to draw) or 0 for an empty slot, a lost surface, base == over, or surfaces
// of different depths.
u32 AlphaBlit(const BlitSize* size, const Point* overPos, int dstSlot, int baseSlot, int overSlot,
              const Point* dstPos, const Point* basePos, u32 opacity, const u8* maskPlane, u32 flags);

// As AlphaBlit, for callers that know how many bytes the mask holds: rows
// that would read past maskBytes are not drawn.
u32 AlphaBlitBounded(const BlitSize* size, const Point* overPos, int dstSlot, int baseSlot, int overSlot,
                     const Point* dstPos, const Point* basePos, u32 opacity, const u8* maskPlane,
                     size_t maskBytes, u32 flags);

// One AlphaBlitBounded call checked, clipped and locked on the calling
// thread (which also records what it writes), its rows then drawn by any
// threads, each row by one, and unlocked on the calling thread again.
struct AlphaBlitRows {
  HostSurface* surfaces[3];  // destination, over, base; null when nothing is drawn
  u8* dst;                   // the clipped rectangle's first row in each
  const u8* base;
  const u8* over;
  const u8* mask;            // null without the mask flag
  i32 dPitch, bPitch, oPitch;
  size_t maskPitch;
  i32 top;                   // the destination row of row 0
  i32 height;                // rows to draw; 0: none
  int bytes;
  bool vector;
  BlendChannels channels;
  BlendRow row;              // width, alpha, key and flags of every row
};
// Returns what AlphaBlitBounded returns; rows->height is 0 when nothing is
// to be drawn.
u32 BeginAlphaBlitRows(const BlitSize* size, const Point* overPos, int dstSlot, int baseSlot, int overSlot,
                       const Point* dstPos, const Point* basePos, u32 opacity, const u8* maskPlane, size_t maskBytes,
                       u32 flags, AlphaBlitRows* rows);
// Rows [first, end) of the clipped rectangle (cut to the rows it has).
void DrawAlphaBlitRows(const AlphaBlitRows& rows, i32 first, i32 end);
void EndAlphaBlitRows(AlphaBlitRows* rows);

// Writes value count times (count at least 1).
void FillU16(u16* dst, u16 value, u32 count);
void FillU32(u32* dst, u32 value, u32 count);

// Non-zero makes every blitter take its plain per-pixel code instead of the
// vector code; tests set it to prove both give the same pixels.
extern u32 BlitterPlainCode;
