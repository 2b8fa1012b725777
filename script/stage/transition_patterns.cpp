// The drawn patterns of transition kinds 1-21: blinds, dissolves, sweeps,
// zooms and the mosaic. Each draws step s of its pattern from the new and
// the old picture into the destination.
#include <algorithm>
#include <cstring>

#include "script/stage/screen_ops.h"
#include "script/stage/transitions.h"

namespace {

// The destination and the new picture locked, with the size all three share.
struct PatternFrame {
  SlotPixels dst, add;
  i32 w, h;
};

bool BeginPattern(int dst, int newSlot, int oldSlot, bool copyOld, PatternFrame* f) {
  if (!LockSlotPixels(dst, &f->dst) || !LockSlotPixels(newSlot, &f->add)) return false;
  if (f->dst.bytes != f->add.bytes || dst == newSlot) return false;
  f->w = std::min(f->dst.width, f->add.width);
  f->h = std::min(f->dst.height, f->add.height);
  if (copyOld) CopySlot(dst, oldSlot);
  return f->w > 0 && f->h > 0;
}

// Pixels [x0, x1) of row y taken from the new picture.
void Span(const PatternFrame& f, i32 y, i32 x0, i32 x1) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, f.w);
  if (y < 0 || y >= f.h || x1 <= x0) return;
  memcpy(PixelAt(f.dst, x0, y), PixelAt(f.add, x0, y), size_t(x1 - x0) * f.dst.bytes);
}

void Rows(const PatternFrame& f, i32 y0, i32 y1) {
  for (i32 y = std::max(y0, 0); y < std::min(y1, f.h); ++y) Span(f, y, 0, f.w);
}

// Columns [x0, x1) of every row.
void Columns(const PatternFrame& f, i32 x0, i32 x1) {
  for (i32 y = 0; y < f.h; ++y) Span(f, y, x0, x1);
}

// One pixel inside the shared size taken from the new picture.
inline void Pixel(const PatternFrame& f, i32 x, i32 y) {
  if (f.dst.bytes == 4)
    memcpy(PixelAt(f.dst, x, y), PixelAt(f.add, x, y), 4);
  else
    memcpy(PixelAt(f.dst, x, y), PixelAt(f.add, x, y), size_t(f.dst.bytes));
}

// Kind 16: columns 2i from the left and from the right for every i < s,
// a row at a time with its own pointers (the heaviest steps copy every
// pixel of the screen one by one).
void Combs(const PatternFrame& f, i32 s) {
  const i32 n = std::min(s, (f.w + 1) / 2), last = f.w - 1;
  for (i32 y = 0; y < f.h; ++y) {
    u8* d = PixelAt(f.dst, 0, y);
    const u8* a = PixelAt(f.add, 0, y);
    if (f.dst.bytes == 4) {
      u32* d32 = reinterpret_cast<u32*>(d);
      const u32* a32 = reinterpret_cast<const u32*>(a);
      for (i32 i = 0; i < n; ++i) {
        d32[2 * i] = a32[2 * i];
        d32[last - 2 * i] = a32[last - 2 * i];
      }
      continue;
    }
    const size_t bytes = size_t(f.dst.bytes);
    for (i32 i = 0; i < n; ++i) {
      memcpy(d + size_t(2 * i) * bytes, a + size_t(2 * i) * bytes, bytes);
      memcpy(d + size_t(last - 2 * i) * bytes, a + size_t(last - 2 * i) * bytes, bytes);
    }
  }
}

// Kinds 1-4: each 16-line band shows s lines of the new picture.
void Blinds(const PatternFrame& f, i32 s, bool vertical, bool fromEnd) {
  const i32 len = vertical ? f.w : f.h;
  for (i32 band = 0; band < len; band += 16) {
    const i32 a = fromEnd ? len - band - s : band;
    const i32 b = fromEnd ? len - band : band + s;
    if (vertical)
      Columns(f, std::max(a, fromEnd ? len - band - 16 : band), b);
    else
      Rows(f, std::max(a, fromEnd ? len - band - 16 : band), b);
  }
}

// Kinds 11-14: band i shows clamp(s - i, 0, 16) lines.
void Cascade(const PatternFrame& f, i32 s, bool vertical, bool fromEnd) {
  const i32 len = vertical ? f.w : f.h;
  for (i32 i = 0; i * 16 < len; ++i) {
    const i32 n = std::clamp(s - i, 0, 16);
    if (!n) continue;
    const i32 a = fromEnd ? len - i * 16 - n : i * 16;
    if (vertical)
      Columns(f, a, a + n);
    else
      Rows(f, a, a + n);
  }
}

// Kind 8: the row patterns of the dissolve. Pattern 0 none, 1 every 4th
// pixel, 2 every 2nd, 3 three of every four, 4 all.
void DissolveRow(const PatternFrame& f, i32 y, int pattern, i32 start) {
  switch (pattern) {
    case 1:
      for (i32 x = start; x < f.w; x += 4) Pixel(f, x, y);
      break;
    case 2:
      for (i32 x = start; x < f.w; x += 2) Pixel(f, x, y);
      break;
    case 3:
      for (i32 x = start; x < f.w; x += 4) Span(f, y, x, x + 3);
      break;
    case 4:
      Span(f, y, start, f.w);
      break;
    default:
      break;
  }
}

void Dissolve(const PatternFrame& f, i32 s) {
  struct Phase {
    int a;
    i32 start0, start2;
    int b;
    i32 start1, start3;
  };
  static const Phase kPhases[8] = {{0, 0, 0, 0, 0, 0}, {1, 0, 2, 0, 0, 0}, {2, 0, 0, 1, 0, 0},
                                   {2, 0, 0, 2, 1, 3}, {3, 0, 0, 2, 1, 1}, {3, 0, 0, 3, 1, 1},
                                   {4, 0, 0, 3, 1, 1}, {4, 0, 0, 4, 1, 1}};
  const i32 q = s <= 0 ? 0 : (std::min(s, 16) - 1) / 2;
  const Phase& p = kPhases[q];
  for (i32 y = 0; y < f.h; ++y) {
    switch (y & 3) {
      case 0: DissolveRow(f, y, p.a, p.start0); break;
      case 1: DissolveRow(f, y, p.b, p.start1); break;
      case 2: DissolveRow(f, y, p.a, p.start2); break;
      default: DissolveRow(f, y, p.b, p.start3); break;
    }
  }
}

// Kinds 17-20: the swept part is new; the 12 lines beyond the edge fade
// from new to old.
void Sweep(int dst, int newSlot, int oldSlot, const PatternFrame& f, i32 s, int kind) {
  const bool vertical = kind == 19 || kind == 20;
  const i32 len = vertical ? f.w : f.h;
  const bool fromEnd = kind == 18 || kind == 20;
  const i32 edge = fromEnd ? len - s : s;
  if (vertical)
    Columns(f, fromEnd ? edge : 0, fromEnd ? len : edge);
  else
    Rows(f, fromEnd ? edge : 0, fromEnd ? len : edge);
  for (i32 i = 0; i < 12; ++i) {
    const i32 line = fromEnd ? edge - 1 - i : edge + i;
    if (line < 0 || line >= len) continue;
    const Rect r = vertical ? Rect{line, 0, line + 1, f.h} : Rect{0, line, f.w, line + 1};
    BlendSlotRect(dst, oldSlot, newSlot, r, u32(256 - 20 * i));
  }
}

// Kind 15: a checkerboard of 64x36 cells filling from their bottom edge
// (even cells) and then from their top edge (odd cells).
void Checkerboard(const PatternFrame& f, i32 s) {
  const i32 rise = std::min(s, 36), fall = std::clamp(s - 36, 0, 36);
  for (i32 r = 0; r * 36 < f.h; ++r)
    for (i32 c = 0; c * 64 < f.w; ++c) {
      const i32 top = r * 36, left = c * 64;
      const bool even = ((r + c) & 1) == 0;
      const i32 y0 = even ? top + 36 - rise : top, y1 = even ? top + 36 : top + fall;
      for (i32 y = y0; y < y1; ++y) Span(f, y, left, left + 64);
    }
}

// Kind 9: slanted blinds.
void SlantedBlinds(const PatternFrame& f, i32 s) {
  for (i32 y = 0; y < f.h; ++y) {
    const i32 off = y % 16;
    for (i32 x0 = -off; x0 < f.w; x0 += 16) Span(f, y, x0, x0 + std::min(s, 16));
  }
}

// Kind 6: in every 40x40 block a growing square fades from old to new.
void Blocks(int dst, int newSlot, int oldSlot, const PatternFrame& f, i32 s) {
  for (i32 r = 0; r * 40 < f.h; ++r)
    for (i32 c = 0; c * 40 < f.w; ++c) {
      const i32 v = std::min(40, r + c + s);
      if (v <= 0) continue;
      const Rect sq{c * 40, r * 40, c * 40 + v, r * 40 + v};
      BlendSlotRect(dst, newSlot, oldSlot, sq, u32(256 - i32(double(v) * 6.4)));
    }
}

// Kind 10: the quarters of the old picture shrink into their corners over the new one.
void Corners(int dst, int newSlot, int oldSlot, const PatternFrame& f, i32 s) {
  CopySlot(dst, newSlot);
  const i32 qw = f.w / 2 - (f.w >> 8) * s, qh = f.h / 2 - (f.h >> 8) * s;
  if (qw <= 0 || qh <= 0) return;
  const i32 hw = f.w / 2, hh = f.h / 2;
  ScaleSlotRect(dst, oldSlot, Rect{0, 0, qw, qh}, Rect{0, 0, hw, hh});
  ScaleSlotRect(dst, oldSlot, Rect{f.w - qw, 0, f.w, qh}, Rect{hw, 0, f.w, hh});
  ScaleSlotRect(dst, oldSlot, Rect{0, f.h - qh, qw, f.h}, Rect{0, hh, hw, f.h});
  ScaleSlotRect(dst, oldSlot, Rect{f.w - qw, f.h - qh, f.w, f.h}, Rect{hw, hh, f.w, f.h});
}

// Kind 21: blocks filled with their top-left pixel.
void Mosaic(int dst, int src, i32 s) {
  static const i32 kSides[17] = {12, 16, 20, 24, 28, 32, 40, 48, 40, 36, 32, 28, 24, 20, 16, 12, 8};
  if (s <= 0) return;
  if (s >= 18) return CopySlot(dst, src);
  SlotPixels d, p;
  if (dst == src || !LockSlotPixels(dst, &d) || !LockSlotPixels(src, &p) || d.bytes != p.bytes) return;
  const i32 w = std::min(d.width, p.width), h = std::min(d.height, p.height), side = kSides[s - 1];
  for (i32 by = 0; by < h; by += side)
    for (i32 bx = 0; bx < w; bx += side) {
      const u8* colour = PixelAt(p, bx, by);
      const i32 x1 = std::min(bx + side, w), y1 = std::min(by + side, h);
      if (d.bytes == 4) {
        u32 v;
        memcpy(&v, colour, 4);
        for (i32 y = by; y < y1; ++y) std::fill_n(reinterpret_cast<u32*>(PixelAt(d, bx, y)), x1 - bx, v);
        continue;
      }
      for (i32 y = by; y < y1; ++y) {
        u8* out = PixelAt(d, bx, y);
        for (i32 x = bx; x < x1; ++x, out += d.bytes) memcpy(out, colour, size_t(d.bytes));
      }
    }
}

}  // namespace

const u32 TransitionStepCounts[kTransitionKindCount] = {
    1,   16,  16,  16,  16,  32,  64,  360, 16,  16,  128, 61,  61,  96,  96,  72,
    640, 720, 720, 1280, 1280, 18, 32,  255, 255, 255, 511, 767, 720, 720, 1280, 1280,
    90,  90,  32,  32,  720, 1280, 360, 360, 360, 360, 511, 255, 511, 767, 255};

void DrawTransitionPattern(int kind, int dst, int newSlot, int oldSlot, i32 s) {
  if (kind < 1 || kind > 21) return;
  s = std::clamp<i32>(s, 0, i32(TransitionStepCounts[kind]));
  if (kind == 21) return Mosaic(dst, newSlot, s);
  PatternFrame f{};
  const bool copyOld = kind != 5 && kind != 10;
  if (!BeginPattern(dst, newSlot, oldSlot, copyOld, &f)) return;
  switch (kind) {
    case 1: return Blinds(f, s, false, false);
    case 2: return Blinds(f, s, false, true);
    case 3: return Blinds(f, s, true, false);
    case 4: return Blinds(f, s, true, true);
    case 5:
      return ScaleSlotRect(dst, newSlot, CentredInset(f.w, f.h, 32 - s), Rect{0, 0, f.w, f.h});
    case 6: return Blocks(dst, newSlot, oldSlot, f, s);
    case 7:
      for (i32 i = 0; i < s && 2 * i < f.h; ++i) {
        Rows(f, 2 * i, 2 * i + 1);
        Rows(f, f.h - 1 - 2 * i, f.h - 2 * i);
      }
      return;
    case 8: return Dissolve(f, s);
    case 9: return SlantedBlinds(f, s);
    case 10: return Corners(dst, newSlot, oldSlot, f, s);
    case 11: return Cascade(f, s, false, false);
    case 12: return Cascade(f, s, false, true);
    case 13: return Cascade(f, s, true, false);
    case 14: return Cascade(f, s, true, true);
    case 15: return Checkerboard(f, s);
    case 16: return Combs(f, s);
    default: return Sweep(dst, newSlot, oldSlot, f, s, kind);
  }
}
