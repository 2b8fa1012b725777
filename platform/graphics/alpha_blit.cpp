/*
 * Blends a rectangle of one surface over a base surface into a destination, weighted by one
 * opacity or by a mask plane. BeginAlphaBlitRows checks the arguments, clips, locks the surfaces
 * and fills an AlphaBlitRows; DrawAlphaBlitRows blends a range of its rows; EndAlphaBlitRows
 * unlocks. AlphaBlitBounded runs the three in that order, and AlphaBlit is the same without a
 * limit on the mask's length. BeginAlphaSpans and EndAlphaSpans bracket span drawing in the same
 * way, with just a destination and an overlay.
 */
#include "platform/graphics/alpha_blit.h"

#include <algorithm>

#include "platform/graphics/alpha_blit_rows.h"
#include "platform/graphics/alpha_spans.h"
#include "platform/graphics/display_state.h"

// Non-zero makes 32-bit surfaces use the plain code too. Both Begin functions read it once, so a
// change takes effect at the next Begin.
u32 BlitterPlainCode = 0;

void FillU16(u16* dst, u16 value, u32 count) {
  for (u32 i = 0; i < count; ++i) dst[i] = value;
}

void FillU32(u32* dst, u32 value, u32 count) {
  for (u32 i = 0; i < count; ++i) dst[i] = value;
}

BlendChannels MakeBlendChannels(const PixelFormat& f, int bitsPerPixel) {
  BlendChannels c{};
  const u32 masks[3] = {f.maskR, f.maskG, f.maskB};
  const u32 pos[3] = {f.posR, f.posG, f.posB};
  for (int i = 0; i < 3; ++i) {
    c.mask[i] = bitsPerPixel == 16 ? (masks[i] & 0xFFFF) : masks[i];
    c.pos[i] = pos[i];
    // The largest value a channel can hold: a green mask of 0x7E0 at position 5 gives 63.
    c.max[i] = c.mask[i] >> c.pos[i];
  }
  // At 24 and 32 bits the key mask covers the three low bytes, leaving out the top byte of a
  // 32-bit pixel.
  c.keyMask = bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFu;
  return c;
}

// Reads byte by byte, so p needs no alignment and a 3-byte pixel at the end of a row is not read
// past.
static inline u32 LoadPixel(const u8* p, int bytes) {
  if (bytes == 4) return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
  if (bytes == 3) return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16;
  return u32(p[0]) | u32(p[1]) << 8;
}

static inline void StorePixel(u8* p, int bytes, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  if (bytes >= 3) p[2] = u8(v >> 16);
  if (bytes == 4) p[3] = u8(v >> 24);
}

void BlendRowPlain(const BlendChannels& c, int bytes, const BlendRow& row) {
  for (int x = 0; x < row.width; ++x) {
    // A mask replaces the row's opacity; the two are not multiplied.
    u32 a = row.mask ? MaskAlpha(row.mask[x]) : row.alpha;
    // Skipping leaves dst as it was, which is correct only if dst already holds the base pixel.
    // BeginAlphaBlitRows drops the flag in other cases.
    if (a == 0 && (row.flags & kAlphaBlitSkipClear)) continue;
    u32 b = LoadPixel(row.base + x * bytes, bytes);
    u32 o = LoadPixel(row.over + x * bytes, bytes);
    StorePixel(row.dst + x * bytes, bytes, BlendPixel(c, b, o, a, row.key, row.flags));
  }
}

// Moves the rectangle's start by the amount the most negative of the three
// positions lies before its surface, then cuts its length to what all three
// surfaces hold. Returns the length left (0 or less: nothing to draw).
static i64 ClipAxis(i64 length, i64* d, i64* b, i64* o, i64 dLimit, i64 bLimit, i64 oLimit) {
  // With length 100, d = -10, b = 5 and o = 0, the shift is 10: the positions become 0, 15 and 10
  // and the length 90. If the overlay's limit is 50, 40 remain.
  i64 shift = std::max<i64>({0, -*d, -*b, -*o});
  length -= shift;
  *d += shift;
  *b += shift;
  *o += shift;
  length = std::min({length, dLimit - *d, bLimit - *b, oLimit - *o});
  return length;
}

u32 BeginAlphaBlitRows(const BlitSize* size, const Point* overPos, int dstSlot, int baseSlot, int overSlot,
                       const Point* dstPos, const Point* basePos, u32 opacity, const u8* maskPlane, size_t maskBytes,
                       u32 flags, AlphaBlitRows* rows) {
  *rows = AlphaBlitRows{};
  // Only the low 16 bits count, and they are capped: 300 becomes 255, while 0x10080 becomes 128.
  opacity &= 0xFFFF;
  if (opacity > 255) opacity = 255;
  HostSurface* dst = GetSlotSurface(dstSlot);
  if (!dst) return 0;
  HostSurface* base = GetSlotSurface(baseSlot);
  HostSurface* over = GetSlotSurface(overSlot);
  if (!base || !over || base == over) return 0;
  const int depth = dst->bitsPerPixel;
  if (base->bitsPerPixel != depth || over->bitsPerPixel != depth) return 0;
  if ((flags & kAlphaBlitMask) && !maskPlane) return 0;
  if (!size || !overPos || !dstPos || !basePos) return 0;

  i64 dx = dstPos->x, dy = dstPos->y, bx = basePos->x, by = basePos->y, ox = overPos->x, oy = overPos->y;
  i64 w = ClipAxis(size->width, &dx, &bx, &ox, dst->width, base->width, over->width);
  i64 h = ClipAxis(size->height, &dy, &by, &oy, dst->height, base->height, over->height);
  // Nothing visible counts as success. rows is still empty, so drawing and ending it do nothing.
  if (w <= 0 || h <= 0) return 1;
  if ((flags & kAlphaBlitMask) && maskBytes != SIZE_MAX) {
    // Only whole rows that lie inside the mask are drawn.
    i64 rowEnd = ox + w;
    // Without this test a negative difference would round towards zero in the division below, and
    // one row too many would be counted.
    if (i64(maskBytes) < rowEnd) return 1;
    // Mask rows are as wide as the overlay surface. With over->width 100, ox = 10, w = 50 and 350
    // mask bytes, rowEnd is 60 and 290 / 100 + 1 = 3 rows fit; oy = 1 leaves 2.
    i64 rowsInMask = (i64(maskBytes) - rowEnd) / over->width + 1 - oy;
    h = std::min(h, rowsInMask);
    if (h <= 0) return 1;
  }

  i32 dPitch = 0, bPitch = 0, oPitch = 0;
  const u8* bPix = HostLockSurfaceRead(base, &bPitch);
  const u8* oPix = HostLockSurfaceRead(over, &oPitch);
  // dst may be base or over: the same memory, locked for writing its block.
  u8* dPix = HostLockSurfaceRect(dst, &dPitch, Rect{i32(dx), i32(dy), i32(dx + w), i32(dy + h)});
  if (!bPix || !oPix || !dPix) return 0;

  // Clear pixels may be skipped only when destination and base are the same pixels at the same
  // place; otherwise the base still has to be copied across.
  if (dst != base || dx != bx || dy != by) flags &= ~kAlphaBlitSkipClear;
  const PixelFormat fmt = Display.bitDepth == depth ? Display.format : MakePixelFormat(depth);
  AlphaBlitRows& r = *rows;
  r.surfaces[0] = dst;
  r.surfaces[1] = over;
  r.surfaces[2] = base;
  r.channels = MakeBlendChannels(fmt, depth);
  r.bytes = depth / 8;
  r.vector = depth == 32 && !BlitterPlainCode;
  // dPix is taken as the start of the whole surface, although only a block was locked, so the full
  // offset is added.
  r.dst = dPix + size_t(dy) * dPitch + size_t(dx) * r.bytes;
  r.base = bPix + size_t(by) * bPitch + size_t(bx) * r.bytes;
  r.over = oPix + size_t(oy) * oPitch + size_t(ox) * r.bytes;
  // The mask is addressed by overlay coordinates, so it moves along with ox and oy after clipping.
  r.mask = (flags & kAlphaBlitMask) ? maskPlane + size_t(oy) * over->width + size_t(ox) : nullptr;
  r.dPitch = dPitch;
  r.bPitch = bPitch;
  r.oPitch = oPitch;
  r.maskPitch = size_t(over->width);
  r.top = i32(dy);
  r.height = i32(h);
  r.row.width = int(w);
  r.row.alpha = opacity;
  r.row.key = over->colorKey;
  r.row.flags = flags;
  return 1;
}

// The range is half-open and counts from the top of the clipped rectangle, not of the surface.
// With a height of 100, the calls (0, 50) and (50, 200) together draw each row once.
void DrawAlphaBlitRows(const AlphaBlitRows& rows, i32 first, i32 end) {
  first = std::max(first, 0);
  end = std::min(end, rows.height);
  BlendRow row = rows.row;
  for (i32 y = first; y < end; ++y) {
    row.dst = rows.dst + size_t(y) * rows.dPitch;
    row.base = rows.base + size_t(y) * rows.bPitch;
    row.over = rows.over + size_t(y) * rows.oPitch;
    row.mask = rows.mask ? rows.mask + size_t(y) * rows.maskPitch : nullptr;
    if (rows.vector)
      BlendRow32Sse2(rows.channels, row);
    else
      BlendRowPlain(rows.channels, rows.bytes, row);
  }
}

// A surface that serves as both destination and base was locked twice and is listed twice, so it
// is unlocked twice. Clearing rows makes a second call harmless.
void EndAlphaBlitRows(AlphaBlitRows* rows) {
  for (HostSurface* s : rows->surfaces)
    if (s) HostUnlockSurface(s);
  *rows = AlphaBlitRows{};
}

u32 AlphaBlitBounded(const BlitSize* size, const Point* overPos, int dstSlot, int baseSlot, int overSlot,
                     const Point* dstPos, const Point* basePos, u32 opacity, const u8* maskPlane,
                     size_t maskBytes, u32 flags) {
  AlphaBlitRows rows;
  const u32 result = BeginAlphaBlitRows(size, overPos, dstSlot, baseSlot, overSlot, dstPos, basePos, opacity,
                                        maskPlane, maskBytes, flags, &rows);
  // This also runs after a Begin that returned 0, when the height is 0 and no row is drawn.
  DrawAlphaBlitRows(rows, 0, rows.height);
  EndAlphaBlitRows(&rows);
  return result;
}

u32 AlphaBlit(const BlitSize* size, const Point* overPos, int dstSlot, int baseSlot, int overSlot,
              const Point* dstPos, const Point* basePos, u32 opacity, const u8* maskPlane, u32 flags) {
  return AlphaBlitBounded(size, overPos, dstSlot, baseSlot, overSlot, dstPos, basePos, opacity, maskPlane,
                          SIZE_MAX, flags);
}

u32 BeginAlphaSpans(int dstSlot, int overSlot, u32 flags, AlphaSpanTarget* t) {
  *t = AlphaSpanTarget{};
  HostSurface* dst = GetSlotSurface(dstSlot);
  HostSurface* over = GetSlotSurface(overSlot);
  if (!dst || !over || dst == over || dst->bitsPerPixel != over->bitsPerPixel) return 0;
  i32 dPitch = 0, oPitch = 0;
  u8* dPix = HostLockSurface(dst, &dPitch);
  if (!dPix) return 0;
  u8* oPix = HostLockSurface(over, &oPitch);
  if (!oPix) {
    // The destination is already locked at this point and must be released before giving up.
    HostUnlockSurface(dst);
    return 0;
  }
  const int depth = dst->bitsPerPixel;
  const PixelFormat fmt = Display.bitDepth == depth ? Display.format : MakePixelFormat(depth);
  t->dst = dPix;
  t->dstPitch = dPitch;
  t->dstWidth = dst->width;
  t->dstHeight = dst->height;
  t->over = oPix;
  t->overPitch = oPitch;
  t->overWidth = over->width;
  t->overHeight = over->height;
  t->bytesPerPixel = depth / 8;
  t->vector = depth == 32 && !BlitterPlainCode;
  t->key = over->colorKey;
  // Only the colour key and additive flags come from the caller. Masking and skipping are forced
  // on: there is no separate base surface, so a pixel of alpha 0 needs no write.
  t->flags = (flags & (kAlphaBlitColorKey | kAlphaBlitAdditive)) | kAlphaBlitMask | kAlphaBlitSkipClear;
  t->channels = MakeBlendChannels(fmt, depth);
  BlendRow row{};
  row.mask = oPix;  // any mask: the kernel only asks whether there is one
  row.key = t->key;
  row.flags = t->flags;
  t->kernel = blend_sse2::MakeKernel(t->channels, row);
  t->surfaces[0] = dst;
  t->surfaces[1] = over;
  return 1;
}

void EndAlphaSpans(AlphaSpanTarget* t) {
  // A null dst marks a target that was never begun or has already ended.
  if (!t->dst) return;
  HostUnlockSurface(t->surfaces[1]);
  HostUnlockSurface(t->surfaces[0]);
  *t = AlphaSpanTarget{};
}
