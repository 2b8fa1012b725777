/*
 * Builds full-screen transition pictures by reading and writing the pixels of numbered surface
 * slots. Where several pictures are worked on directly, they are first locked and checked for one
 * pixel depth, and the loops then cover the size they share; alpha and masked blends of whole
 * slots go to AlphaBlit. ScaleScreenEffect chains the pieces: it makes the work slot, tries
 * ZoomThroughMask, and otherwise copies, scales, blends and masks in separate passes. Turns, waves
 * and the masked zoom share their rows between workers, so no row may depend on what another row
 * has written.
 */
#include "script/stage/screen_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/row_workers.h"
#include "platform/graphics/soft_blit.h"
#include "platform/graphics/surface_slots.h"
#include "script/stage/screen_rows.h"
#include "script/stage/screen_turns.h"
#include "script/vm/script_variables.h"

// The fields of out are written only on success, so they must not be read after false.
bool LockSlotPixels(int slot, SlotPixels* out) {
  HostSurface* s = GetSlotSurface(slot);
  if (!s) return false;
  i32 pitch = 0;
  u8* px = HostLockSurface(s, &pitch);
  if (!px) return false;
  *out = SlotPixels{px, pitch, s->width, s->height, s->bitsPerPixel / 8};
  return true;
}

namespace {

// Two pictures of one depth, and the size they share.
bool LockPair(int a, int b, SlotPixels* pa, SlotPixels* pb, i32* w, i32* h) {
  // Rows are moved as raw bytes with no format conversion, so pictures of different depth are
  // refused.
  if (!LockSlotPixels(a, pa) || !LockSlotPixels(b, pb) || pa->bytes != pb->bytes) return false;
  *w = std::min(pa->width, pb->width);
  *h = std::min(pa->height, pb->height);
  return *w > 0 && *h > 0;
}

// A rectangle outside the picture comes back inverted: left 1300 on a width of 1280 gives right
// 1280. CopySlotRect tests for this before it computes a byte count, which would otherwise wrap to
// a huge size.
Rect ClipRect(const Rect& r, i32 w, i32 h) {
  return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
}

}  // namespace

void CopySlotRect(int dst, int src, const Rect& rect) {
  if (dst == src) return;
  SlotPixels d, s;
  i32 w, h;
  if (!LockPair(dst, src, &d, &s, &w, &h)) return;
  const Rect r = ClipRect(rect, w, h);
  if (r.right <= r.left || r.bottom <= r.top) return;
  const size_t bytes = size_t(r.right - r.left) * d.bytes;
  for (i32 y = r.top; y < r.bottom; ++y) memcpy(PixelAt(d, r.left, y), PixelAt(s, r.left, y), bytes);
}

// The oversized rectangle means the whole picture; ClipRect cuts it to the size both slots share.
void CopySlot(int dst, int src) { CopySlotRect(dst, src, Rect{0, 0, 1 << 20, 1 << 20}); }

void BlendSlotRect(int dst, int base, int over, const Rect& rect, u32 alpha) {
  // Both ends of the range are plain copies, so 256 gives over exactly and 0 gives base exactly.
  // If dst already is the picture to copy, CopySlotRect returns at once.
  if (alpha >= 256) return CopySlotRect(dst, over, rect);
  if (alpha == 0 || base == over) return CopySlotRect(dst, base, rect);
  const BlitSize size{rect.right - rect.left, rect.bottom - rect.top};
  if (size.width <= 0 || size.height <= 0) return;
  const Point at{rect.left, rect.top};
  AlphaBlit(&size, &at, dst, base, over, &at, &at, alpha, nullptr, 0);
}

void BlendSlots(int dst, int base, int over, u32 alpha) {
  BlendSlotRect(dst, base, over, Rect{0, 0, 1 << 20, 1 << 20}, alpha);
}

void AddSlots(int dst, int base, int over, u32 alpha) {
  // With nothing to add, or the same picture twice, dst becomes a plain copy of base.
  if (alpha == 0 || base == over) return CopySlotRect(dst, base, Rect{0, 0, 1 << 20, 1 << 20});
  const BlitSize size{1 << 20, 1 << 20};
  const Point at{0, 0};
  AlphaBlit(&size, &at, dst, base, over, &at, &at, std::min<u32>(alpha, 255), nullptr, kAlphaBlitAdditive);
}

void MaskBlendSlots(int dst, int base, int over, const u8* plane, size_t planeBytes, bool additive) {
  // Here dst keeps its old content when the plane is missing or both pictures are the same slot;
  // unlike in AddSlots, base is not copied.
  if (!plane || base == over) return;
  const BlitSize size{1 << 20, 1 << 20};
  const Point at{0, 0};
  AlphaBlitBounded(&size, &at, dst, base, over, &at, &at, 0, plane, planeBytes,
                   u32(kAlphaBlitMask) | (additive ? u32(kAlphaBlitAdditive) : 0u));
}

namespace {

// Nearest source line of each destination line [0, n) over a source span of m lines from first.
void MakeTaps(std::vector<i32>* taps, i32 n, i32 first, i32 m) {
  taps->resize(size_t(n));
  for (i32 i = 0; i < n; ++i) (*taps)[size_t(i)] = first + i32((i64(2 * i + 1) * m) / (2 * i64(n)));
}

// The transitions' own scaler: nearest pixels, cheap enough for a zoom over
// the whole screen every frame (the image library's area and cubic filters
// cost several times the frame budget at this size). False when it cannot
// take the job.
bool ScaleNearest(int dst, int src, const Rect& dr, const Rect& sr) {
  SlotPixels d, s;
  if (dst == src || !LockSlotPixels(dst, &d) || !LockSlotPixels(src, &s) || d.bytes != s.bytes) return false;
  // The taps index the source without further checks, so a source rectangle reaching outside the
  // picture is left to SoftBlitSlots.
  if (sr.left < 0 || sr.top < 0 || sr.right > s.width || sr.bottom > s.height) return false;
  const i32 dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  std::vector<i32> cols, rows;
  MakeTaps(&cols, dw, sr.left, sr.right - sr.left);
  MakeTaps(&rows, dh, sr.top, sr.bottom - sr.top);
  // The destination may hang over the edges. The taps cover the unclipped rectangle and are
  // indexed from its own corner, so clipping cuts the picture without shifting it.
  const i32 x0 = std::max(dr.left, 0), x1 = std::min(dr.right, d.width);
  const i32 y0 = std::max(dr.top, 0), y1 = std::min(dr.bottom, d.height);
  // At equal widths every column tap is its own column, so a row is one copy even when the height
  // is scaled.
  const bool sameWidth = dw == sr.right - sr.left;
  for (i32 y = y0; y < y1; ++y) {
    const u8* row = s.px + size_t(rows[size_t(y - dr.top)]) * s.pitch;
    if (sameWidth) {
      if (x1 > x0) memcpy(PixelAt(d, x0, y), row + size_t(sr.left + (x0 - dr.left)) * s.bytes, size_t(x1 - x0) * d.bytes);
      continue;
    }
    if (d.bytes == 4) {
      const u32* in = reinterpret_cast<const u32*>(row);
      u32* out = reinterpret_cast<u32*>(d.px + size_t(y) * d.pitch);
      for (i32 x = x0; x < x1; ++x) out[x] = in[cols[size_t(x - dr.left)]];
      continue;
    }
    for (i32 x = x0; x < x1; ++x)
      memcpy(PixelAt(d, x, y), row + size_t(cols[size_t(x - dr.left)]) * s.bytes, size_t(d.bytes));
  }
  return true;
}

}  // namespace

void ScaleSlotRect(int dst, int src, const Rect& dstRect, const Rect& srcRect) {
  // Inverted rectangles must stop here: a negative size would become a huge vector length in
  // MakeTaps.
  if (dstRect.right <= dstRect.left || dstRect.bottom <= dstRect.top) return;
  if (srcRect.right <= srcRect.left || srcRect.bottom <= srcRect.top) return;
  if (ScaleNearest(dst, src, dstRect, srcRect)) return;
  SoftBlitSlots(dst, src, &dstRect, &srcRect, nullptr, nullptr, 0);
}

Rect CentredInset(i32 w, i32 h, i32 k) {
  // For 1280 x 720, k = 8 gives 160, 90, 1120, 630 and k = 32 an empty rectangle at the centre.
  // The shift drops the remainder of the width first, so 800 columns still leave 32 at k = 32.
  const i32 dx = (w >> 6) * k;
  const i32 dy = i32(i64(h) * k / 64);
  return Rect{dx, dy, w - dx, h - dy};
}

void RotateScreenEffect(int dst, int src, i32 angleDegrees, bool wrap) {
  SlotPixels d, s;
  i32 w, h;
  // An output row reads pixels from many source rows, so a turn in place would read what it had
  // already overwritten.
  if (dst == src || !LockPair(dst, src, &d, &s, &w, &h)) return;
  const ScreenTurn turn = MakeScreenTurn(angleDegrees, w, h, wrap);
  // Whole rows: the source a row reads comes as long runs the processor
  // fetches ahead.
  ForRowBands(h, [&](i32 first, i32 end) {
    for (i32 y = first; y < end; ++y) TurnRow(turn, s, y, 0, w, PixelAt(d, 0, y));
  });
}

void WaveScreenEffect(int dst, int src, int direction, i32 amplitude, i32 phase) {
  SlotPixels d, s;
  i32 w, h;
  if (!LockPair(dst, src, &d, &s, &w, &h)) return;
  std::vector<u8> copy;
  // A wave in place reads from a copy of the whole surface, padding included, so the same pitch
  // still addresses it.
  if (dst == src) {
    copy.assign(s.px, s.px + size_t(s.pitch) * s.height);
    s.px = copy.data();
  }
  const int bytes = d.bytes;
  if (direction == 0) {
    const WaveLines waves = MakeWaveLines(h, w, amplitude, phase);
    ForRowBands(h, [&](i32 first, i32 end) {
      for (i32 y = first; y < end; ++y) WaveRow(waves, y, PixelAt(s, 0, y), PixelAt(d, 0, y), w, bytes);
    });
    return;
  }
  // For columns the roles swap: w lines, each h long. A column shifted by 10 in a height of 720
  // has from 10 and step 64625, so row 0 reads row 10 and row 719 reads row 719. The loop still
  // goes along rows and looks up each column's source row.
  const WaveLines waves = MakeWaveLines(w, h, amplitude, phase);
  const i32* from = waves.from.data();
  const i32* step = waves.step.data();
  ForRowBands(h, [&](i32 first, i32 end) {
    for (i32 y = first; y < end; ++y) {
      u8* out = PixelAt(d, 0, y);
      if (bytes == 4) {
        u32* o = reinterpret_cast<u32*>(out);
        for (i32 x = 0; x < w; ++x) {
          const i32 sy = from[x] + i32((i64(y) * step[x]) >> 16);
          o[x] = reinterpret_cast<const u32*>(s.px + size_t(sy) * s.pitch)[x];
        }
        continue;
      }
      for (i32 x = 0; x < w; ++x) {
        const i32 sy = from[x] + i32((i64(y) * step[x]) >> 16);
        memcpy(out + size_t(x) * bytes, PixelAt(s, x, sy), size_t(bytes));
      }
    }
  });
}

void ShakeScreenEffect(i32 amount, int dst, int newSlot, int oldSlot) {
  if (amount > 255) amount = 255;
  if (amount <= 0) return;
  if (newSlot == oldSlot)
    CopySlot(dst, newSlot);
  else
    BlendSlots(dst, oldSlot, newSlot, u32(amount));
  SlotPixels d;
  if (!LockSlotPixels(dst, &d)) return;
  // The shake is strongest at amount 128 and fades to both sides. a is at least 1, so the modulo
  // below cannot divide by zero; at amounts 1 and 255 it is 1 and no row moves.
  const i32 a = amount > 127 ? 256 - amount : amount;
  for (i32 y = 0; y < d.height; ++y) {
    // One random number is drawn for each row in order, even for rows that stay put. With a = 100
    // and a non-negative number, the move is -50 to 49.
    const i32 move = GameRand() % a - (a >> 1);
    const i32 n = d.width - std::abs(move);
    if (move == 0 || n <= 0) continue;
    u8* row = PixelAt(d, 0, y);
    // Source and destination overlap within the row, hence memmove. The pixels at the end the row
    // moves away from keep their blended content.
    if (move > 0)
      memmove(row + size_t(move) * d.bytes, row, size_t(n) * d.bytes);
    else
      memmove(row, row + size_t(-move) * d.bytes, size_t(n) * d.bytes);
  }
}

namespace {

// ScaleScreenEffect in one pass over the rows: each row of the work picture
// is made (b, a scaled into the inset, faded toward b) and blended through
// the mask into dst while it is in the cache. False (nothing drawn) when
// the pictures or the mask do not all have the screen's size.
bool ZoomThroughMask(int a, int b, i32 k, const u8* mask, size_t maskBytes, int dst) {
  SlotPixels px[4];
  const int slots[4] = {dst, kTransitionWorkSlot, a, b};
  // dst and the work slot are written while other bands may still read a and b, so neither may
  // share a slot with them.
  if (dst == kTransitionWorkSlot || a == kTransitionWorkSlot || b == kTransitionWorkSlot || a == b || dst == a || dst == b ||
      !LockSameSize(slots, px))
    return false;
  const SlotPixels &d = px[0], &work = px[1], &pa = px[2], &pb = px[3];
  const i32 w = d.width, h = d.height;
  if (maskBytes < size_t(w) * h) return false;
  const Rect inset = CentredInset(w, h, k);
  const i32 dw = inset.right - inset.left, dh = inset.bottom - inset.top;
  std::vector<i32> cols, rows;
  // Runs of the inset's columns that read consecutive source columns: a
  // near-whole screen scales in a few dozen copies a row.
  struct Run {
    i32 at, from, length;
  };
  std::vector<Run> runs;
  if (dw > 0 && dh > 0) {
    MakeTaps(&cols, dw, 0, w);
    MakeTaps(&rows, dh, 0, h);
    // At k = 1 on 1280 columns the inset has 1240, which skip 40 source columns and so form 41
    // runs.
    for (i32 x = 0; x < dw; ++x) {
      if (!runs.empty() && runs.back().from + runs.back().length == cols[size_t(x)])
        ++runs.back().length;
      else
        runs.push_back(Run{x, cols[size_t(x)], 1});
    }
  }
  const size_t bytes = size_t(d.bytes);
  const RowBlend blend(d.bytes);
  ForRowBands(h, [&](i32 first, i32 end) {
    for (i32 y = first; y < end; ++y) {
      u8* out = PixelRow(work, y);
      const u8* under = PixelRow(pb, y);
      memcpy(out, under, size_t(w) * bytes);
      if (dw > 0 && y >= inset.top && y < inset.bottom) {
        const u8* in = PixelRow(pa, rows[size_t(y - inset.top)]);
        u8* to = out + size_t(inset.left) * bytes;
        for (const Run& r : runs) memcpy(to + size_t(r.at) * bytes, in + size_t(r.from) * bytes, size_t(r.length) * bytes);
      }
      // The fade runs from 0 at k = 0 to 256 at k = 32, where only b is left. Outside the inset
      // both inputs are b, so the whole row can be blended in one call.
      blend(out, out, under, w, u32(8 * k));
      // a is laid over the work row through the mask: mask bytes of 0 show the zoomed picture,
      // high ones keep a.
      blend.Masked(PixelRow(d, y), out, PixelRow(pa, y), mask + size_t(y) * w, w);
    }
  });
  return true;
}

}  // namespace

void ScaleScreenEffect(int a, int b, i32 s, const u8* mask, size_t maskBytes, int growing, int dst) {
  if (!mask) return;
  i32 w = 0, h = 0;
  // The work slot needs the size of a before ZoomThroughMask runs, which refuses pictures of
  // unequal size.
  if (!GetSlotSize(a, &w, &h) || !CreateSlotSurface(kTransitionWorkSlot, w, h)) return;
  // k is the inset: s = 8 gives 8 when growing is set and 24 when it is not.
  const i32 k = std::clamp(growing ? s : 32 - s, 0, 32);
  if (ZoomThroughMask(a, b, k, mask, maskBytes, dst)) return;
  // Around the zoomed picture the work picture shows b, toward which it fades.
  CopySlot(kTransitionWorkSlot, b);
  ScaleSlotRect(kTransitionWorkSlot, a, CentredInset(w, h, k), Rect{0, 0, w, h});
  BlendSlots(kTransitionWorkSlot, kTransitionWorkSlot, b, u32(8 * k));
  MaskBlendSlots(dst, kTransitionWorkSlot, a, mask, maskBytes, false);
}

// dst may be the same slot as b, since memmove handles the overlap, but not a, whose left columns
// would be overwritten before they are read. With w = 1280 and offset 320, columns 0-959 show b
// from 320 on and 960-1279 show the first 320 of a.
void SlideScreenHorizontal(int dst, i32 offset, int a, int b) {
  SlotPixels d, pa, pb;
  i32 w, h;
  if (!LockPair(dst, a, &d, &pa, &w, &h) || !LockSlotPixels(b, &pb) || pb.bytes != d.bytes) return;
  w = std::min(w, pb.width);
  h = std::min(h, pb.height);
  offset = std::clamp(offset, 0, w);
  const size_t bytes = size_t(d.bytes);
  for (i32 y = 0; y < h; ++y) {
    memmove(PixelAt(d, 0, y), PixelAt(pb, offset, y), size_t(w - offset) * bytes);
    memmove(PixelAt(d, w - offset, y), PixelAt(pa, 0, y), size_t(offset) * bytes);
  }
}

void SlideScreenVertical(int dst, i32 offset, int a, int b) {
  SlotPixels d, pa, pb;
  i32 w, h;
  if (!LockPair(dst, a, &d, &pa, &w, &h) || !LockSlotPixels(b, &pb) || pb.bytes != d.bytes) return;
  w = std::min(w, pb.width);
  h = std::min(h, pb.height);
  offset = std::clamp(offset, 0, h);
  const size_t bytes = size_t(w) * d.bytes;
  // Going from the top down lets dst be the slot of b: each row is read from further down before
  // it is overwritten.
  for (i32 y = 0; y < h - offset; ++y) memmove(PixelAt(d, 0, y), PixelAt(pb, 0, y + offset), bytes);
  for (i32 y = h - offset; y < h; ++y) memmove(PixelAt(d, 0, y), PixelAt(pa, 0, y - (h - offset)), bytes);
}
