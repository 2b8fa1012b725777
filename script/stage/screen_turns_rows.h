// Vector row code of the turns (32-bit pixels); each gives exactly the
// pixels of TurnRow and of the row blend.
#pragma once
#include <algorithm>
#include <cstdint>

#include "script/stage/screen_turns.h"

// The plain code of TurnRow, for any depth.
void TurnRowPlain(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* out);
// True when src can take the vector code: 32-bit pixels, a whole number of
// pixels per row, and coordinates that fit 16 bits.
bool TurnRowsUseVector(const SlotPixels& src);
// TurnRow for 32-bit pixels.
void TurnRow32Sse2(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* out);
// Pixels [x0, x1) of row y (row points at x0): the turned pixels blended
// over them by alpha 1-255, the result masked to the colour channels in keep.
void TurnBlendRow32Sse2(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* row, u32 alpha,
                        u32 keep);

// A stretch of a turned row whose source stays inside one copy of the
// picture, so its pixels need no wrap or bounds test: a and b are the
// fixed-point source coordinates of its first pixel, already moved into the
// picture. Black: outside a turn that does not wrap.
struct TurnRun {
  i32 x0, x1, a, b;
  bool black;
};

// Pixels from the first on for which v + k * step stays in [lo, hi), with
// v inside: at least one.
inline i64 TurnRunStaysIn(i64 v, i64 step, i64 lo, i64 hi) {
  if (step > 0) return (hi - v + step - 1) / step;
  if (step < 0) return (v - lo) / -step + 1;
  return INT64_MAX;
}

inline i64 TurnRunFloorDiv(i64 v, i64 d) {
  if (v >= 0 && v < d) return 0;  // most runs: no division
  return v >= 0 ? v / d : -((-v - 1) / d) - 1;
}

// Calls fn(run) for consecutive runs covering pixels [x0, x1) of row y. A
// coordinate leaves its copy of the picture at most once per picture width
// it travels, so a screen's row has a handful of runs.
template <class Fn>
void ForTurnRuns(const ScreenTurn& t, i32 y, i32 x0, i32 x1, Fn&& fn) {
  if (t.w <= 0 || t.h <= 0) return;
  // (a >> 10) + c equals (a + (c << 10)) >> 10 for any a: the centre is
  // folded into the coordinates.
  i64 a = i64(x0 - t.cx) * t.c - i64(y - t.cy) * t.sn + (i64(t.cx) << 10);
  i64 b = i64(y - t.cy) * t.c + i64(x0 - t.cx) * t.sn + (i64(t.cy) << 10);
  const i64 spanX = i64(t.w) << 10, spanY = i64(t.h) << 10;
  for (i32 x = x0; x < x1;) {
    const i64 qx = TurnRunFloorDiv(a, spanX), qy = TurnRunFloorDiv(b, spanY);
    const i64 n = std::min({i64(x1 - x), TurnRunStaysIn(a, t.c, qx * spanX, (qx + 1) * spanX),
                            TurnRunStaysIn(b, t.sn, qy * spanY, (qy + 1) * spanY)});
    fn(TurnRun{x, x + i32(n), i32(a - qx * spanX), i32(b - qy * spanY), !t.wrap && (qx || qy)});
    x += i32(n);
    a += n * t.c;
    b += n * t.sn;
  }
}

// The pixels of one run inside the picture: n of them from source
// coordinates (a, b) stepping by (c, s) per pixel.
struct TurnSpan {
  const u8* px;
  i32 pitchPx, a, b, c, s, n;
};
// Copies the span's pixels to out; blends them over row by alpha 1-255,
// masked to keep.
void TurnSpanCopy32Sse2(const TurnSpan& span, u8* out);
void TurnSpanBlend32Sse2(const TurnSpan& span, u8* row, u32 alpha, u32 keep);
// The same eight pixels at a time with the wider vector unit; only called
// when the processor has it.
void TurnSpanCopy32Avx2(const TurnSpan& span, u8* out);
void TurnSpanBlend32Avx2(const TurnSpan& span, u8* row, u32 alpha, u32 keep);

// Up to eight turns of one picture blended over a row in one pass: each
// pixel is read once, blended with every turn's pixel in order by alpha
// (1-255) as TurnSpanBlend32Sse2 blends one turn, and written once, instead
// of a pass over the row per turn.
struct TurnTaps {
  const u8* px;
  i32 pitchPx, w, h, count;
  u32 alpha, keep;
  ScreenTurn turns[8];
};
// Whether every coordinate the turn reads for a w x h screen, its rows
// rounded up to whole groups of eight, lies less than a picture outside it,
// so one step moves it in. Turns about the centre fit unless the picture is
// far wider than it is high, or the other way.
bool TurnTapFits(const ScreenTurn& t);
// Pixels [x0, x1) of row y (x0 a multiple of eight; row and last point at
// the rows' first pixels): the taps blended over row, the last tap's pixels
// written to last. Only called when the processor has the wider unit and
// every tap fits.
void TurnTapsRow32Avx2(const TurnTaps& taps, i32 y, i32 x0, i32 x1, u8* row, u8* last);
// The least of that pass: the taps' pixels of row y read and put together,
// nothing blended, written to out once (rows of whole groups of eight).
void TurnTapsReadRow32Avx2(const TurnTaps& taps, i32 y, u8* out);

// Pixels [0, n) of out taken from in[(k * step) >> 16] (32-bit pixels;
// n * step stays below 2^31): the stretch of a wave's row.
void StretchRow32Sse2(const u8* in, u8* out, i32 n, i32 step);
void StretchRow32Avx2(const u8* in, u8* out, i32 n, i32 step);

// Whether the turn is a quarter turn either way (its sine whole, its cosine 0).
bool IsQuarterTurn(const ScreenTurn& t);
// Pixels [x0, x1) of rows [y, y + 4) of a turn into out[0..3] (whole rows,
// written from x0 on): a quarter turn reads the source four by four and
// transposes the blocks (its rows read down the source's columns, a pixel
// from each line); any other turn, and the blocks where a quarter turn wraps
// or leaves the picture, go as TurnRow.
void TurnFourRows(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* const out[4]);

// Whether the processor has the wider vector unit, and whether the turns use
// it (on by default where it is there; the tests turn it off to compare).
bool TurnRowsWideAvailable();
void SetTurnRowsWide(bool on);
bool TurnRowsWide();
