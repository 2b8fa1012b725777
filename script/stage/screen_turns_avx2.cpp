// Turned spans eight pixels at a time with the wider vector unit: the same
// coordinates and blend as the four-pixel code. Only these functions are
// compiled for that unit, and they are called only when the processor has it.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/wide_gather.h"
#include "script/stage/screen_turns_rows.h"

#define KELT_WIDE __attribute__((target("avx2")))

namespace {

struct Lanes {
  __m256i ax, ay, stepX, stepY, rowMul;
};

KELT_WIDE inline Lanes StartLanes(const TurnSpan& sp) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return Lanes{_mm256_add_epi32(_mm256_set1_epi32(sp.a), _mm256_mullo_epi32(lane, _mm256_set1_epi32(sp.c))),
               _mm256_add_epi32(_mm256_set1_epi32(sp.b), _mm256_mullo_epi32(lane, _mm256_set1_epi32(sp.s))),
               _mm256_set1_epi32(8 * sp.c), _mm256_set1_epi32(8 * sp.s),
               _mm256_set1_epi32(i32(u32(sp.pitchPx) << 16 | 1u))};
}

// Eight turned pixels; the coordinates are inside the picture, so they fit
// 16 bits and pair up for sx + sy * pitch in one multiply-add.
KELT_WIDE inline __m256i Gather8(const u8* px, Lanes& l) {
  const __m256i pairs =
      _mm256_or_si256(_mm256_srli_epi32(l.ax, 10), _mm256_slli_epi32(_mm256_srai_epi32(l.ay, 10), 16));
  l.ax = _mm256_add_epi32(l.ax, l.stepX);
  l.ay = _mm256_add_epi32(l.ay, l.stepY);
  return GatherPixels8(px, _mm256_madd_epi16(pairs, l.rowMul));
}

// The span from pixel k on, for the four-pixel code to finish.
TurnSpan Rest(const TurnSpan& sp, i32 k) {
  return TurnSpan{sp.px, sp.pitchPx, sp.a + k * sp.c, sp.b + k * sp.s, sp.c, sp.s, sp.n - k};
}

}  // namespace

KELT_WIDE void TurnSpanCopy32Avx2(const TurnSpan& sp, u8* out) {
  const i32 groups = sp.n / 8, k = groups * 8;
  if (groups > 0) {
    Lanes l = StartLanes(sp);
    for (i32 g = 0; g < groups; ++g)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(g) * 32), Gather8(sp.px, l));
  }
  if (k < sp.n) TurnSpanCopy32Sse2(Rest(sp, k), out + size_t(k) * 4);
}

namespace {

// The blend as the four-pixel code makes it, the doubling of the difference
// chosen once per span.
template <bool Doubled>
KELT_WIDE void BlendSpan8(const TurnSpan& sp, u8* row, u32 alpha, u32 keep, i32 groups) {
  Lanes l = StartLanes(sp);
  const __m256i zero = _mm256_setzero_si256(), keepMask = _mm256_set1_epi32(i32(keep));
  const __m256i a16 = _mm256_set1_epi16(short(Doubled ? alpha * 128 : alpha * 256));
  for (i32 g = 0; g < groups; ++g) {
    __m256i* at = reinterpret_cast<__m256i*>(row + size_t(g) * 32);
    const __m256i over = Gather8(sp.px, l), base = _mm256_loadu_si256(at);
    const __m256i bl = _mm256_unpacklo_epi8(base, zero), bh = _mm256_unpackhi_epi8(base, zero);
    __m256i dl = _mm256_sub_epi16(_mm256_unpacklo_epi8(over, zero), bl);
    __m256i dh = _mm256_sub_epi16(_mm256_unpackhi_epi8(over, zero), bh);
    if (Doubled) {
      dl = _mm256_add_epi16(dl, dl);
      dh = _mm256_add_epi16(dh, dh);
    }
    const __m256i lo = _mm256_add_epi16(bl, _mm256_mulhi_epi16(dl, a16));
    const __m256i hi = _mm256_add_epi16(bh, _mm256_mulhi_epi16(dh, a16));
    _mm256_storeu_si256(at, _mm256_and_si256(_mm256_packus_epi16(lo, hi), keepMask));
  }
}

}  // namespace

KELT_WIDE void TurnSpanBlend32Avx2(const TurnSpan& sp, u8* row, u32 alpha, u32 keep) {
  const i32 groups = sp.n / 8, k = groups * 8;
  if (groups > 0) {
    if (alpha < 128)
      BlendSpan8<false>(sp, row, alpha, keep, groups);
    else
      BlendSpan8<true>(sp, row, alpha, keep, groups);
  }
  if (k < sp.n) TurnSpanBlend32Sse2(Rest(sp, k), row + size_t(k) * 4, alpha, keep);
}

namespace {

// v moved into [0, n) from [-n, 2n): as unsigned numbers a negative v is
// larger than v + n, and v - n is larger than v unless v >= n.
KELT_WIDE inline __m256i WrapOnce(__m256i v, __m256i n) {
  const __m256i up = _mm256_min_epu32(v, _mm256_add_epi32(v, n));
  return _mm256_min_epu32(up, _mm256_sub_epi32(up, n));
}

// One tap's turned pixels for eight neighbours of a row. A turn of up to
// about 16 degrees either way reads them from at most three source rows and
// eight neighbouring pixels of each, so where those lie inside the picture
// three straight loads and three lane shuffles fetch them; elsewhere (the
// edges, where the turn wraps, and steeper turns) each pixel is fetched on
// its own.
struct TapLanes {
  __m256i ax, ay, stepX, stepY;
  i32 a, b, stepA, stepB, lastB;
  bool near;
};

KELT_WIDE inline __m256i TapPixels8(const TurnTaps& tp, TapLanes& l, __m256i w, __m256i h, __m256i rowMul) {
  const __m256i sx = _mm256_srai_epi32(l.ax, 10), sy = _mm256_srai_epi32(l.ay, 10);
  const i32 x0 = l.a >> 10, top = std::min(l.b >> 10, (l.b + l.lastB) >> 10);
  l.ax = _mm256_add_epi32(l.ax, l.stepX);
  l.ay = _mm256_add_epi32(l.ay, l.stepY);
  l.a += l.stepA;
  l.b += l.stepB;
  if (l.near && u32(x0) <= u32(tp.w - 8) && u32(top) < u32(tp.h - 2)) {
    const size_t pitch = size_t(tp.pitchPx) * 4;
    const u8* p = tp.px + size_t(top) * pitch + size_t(x0) * 4;
    const __m256i dx = _mm256_sub_epi32(sx, _mm256_set1_epi32(x0));
    const __m256i dy = _mm256_sub_epi32(sy, _mm256_set1_epi32(top));
    const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pitch));
    const __m256i r2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * pitch));
    __m256i v = _mm256_permutevar8x32_epi32(r0, dx);
    v = _mm256_blendv_epi8(v, _mm256_permutevar8x32_epi32(r1, dx), _mm256_cmpeq_epi32(dy, _mm256_set1_epi32(1)));
    return _mm256_blendv_epi8(v, _mm256_permutevar8x32_epi32(r2, dx), _mm256_cmpeq_epi32(dy, _mm256_set1_epi32(2)));
  }
  const __m256i pairs = _mm256_or_si256(WrapOnce(sx, w), _mm256_slli_epi32(WrapOnce(sy, h), 16));
  return GatherPixels8(tp.px, _mm256_madd_epi16(pairs, rowMul));
}

// A tap's coordinates at pixel x0 of row y, kept in registers from group
// to group.
KELT_WIDE inline TapLanes StartTap(const TurnTaps& tp, const ScreenTurn& t, i32 x0, i32 y) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  TapLanes l;
  l.a = (x0 - t.cx) * t.c - (y - t.cy) * t.sn + (t.cx << 10);
  l.b = (y - t.cy) * t.c + (x0 - t.cx) * t.sn + (t.cy << 10);
  l.ax = _mm256_add_epi32(_mm256_set1_epi32(l.a), _mm256_mullo_epi32(lane, _mm256_set1_epi32(t.c)));
  l.ay = _mm256_add_epi32(_mm256_set1_epi32(l.b), _mm256_mullo_epi32(lane, _mm256_set1_epi32(t.sn)));
  l.stepA = 8 * t.c;
  l.stepB = 8 * t.sn;
  l.stepX = _mm256_set1_epi32(l.stepA);
  l.stepY = _mm256_set1_epi32(l.stepB);
  l.lastB = 7 * t.sn;
  // Eight neighbours then step at most seven source pixels along and two
  // rows across.
  l.near = t.c >= 0 && t.c <= 1024 && t.sn >= -292 && t.sn <= 292 && tp.w >= 8 && tp.h >= 3;
  return l;
}

// Eight pixels of row at a time, tap after tap: the running mix of each
// pixel stays in 16-bit lanes in mix (each blend keeps it in 0-255, so
// packing it would change nothing), and the channels not kept are cleared
// once at the end, which leaves the kept ones as clearing after every
// blend does. Blend false only reads the taps and writes them put
// together: the least the pass does, measured beside it.
template <bool Blend, bool Doubled>
KELT_WIDE void TapsGroups(const TurnTaps& tp, i32 x0, i32 y, u8* row, u8* last, i32 groups) {
  const __m256i zero = _mm256_setzero_si256();
  // A row of 1280 pixels: 20 KiB of mix, which stays in the nearest cache.
  constexpr i32 kChunk = 160;
  alignas(32) __m256i mix[2 * kChunk];
  const __m256i keep = _mm256_set1_epi32(i32(tp.keep));
  const __m256i a16 = _mm256_set1_epi16(short(Doubled ? tp.alpha * 128 : tp.alpha * 256));
  const __m256i w = _mm256_set1_epi32(tp.w), h = _mm256_set1_epi32(tp.h);
  const __m256i rowMul = _mm256_set1_epi32(i32(u32(tp.pitchPx) << 16 | 1u));
  for (i32 g0 = 0; g0 < groups; g0 += kChunk) {
    const i32 n = std::min(kChunk, groups - g0);
    u8* const rowAt = row + size_t(g0) * 32;
    for (i32 g = 0; g < n; ++g) {
      const __m256i base = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rowAt + size_t(g) * 32));
      mix[2 * g] = Blend ? _mm256_unpacklo_epi8(base, zero) : zero;
      mix[2 * g + 1] = _mm256_unpackhi_epi8(base, zero);
    }
    for (i32 i = 0; i < tp.count; ++i) {
      const bool lastTap = i + 1 == tp.count;
      TapLanes l = StartTap(tp, tp.turns[i], x0 + g0 * 8, y);
      for (i32 g = 0; g < n; ++g) {
        const __m256i over = TapPixels8(tp, l, w, h, rowMul);
        if (!Blend) {
          mix[2 * g] = _mm256_or_si256(mix[2 * g], over);
          continue;
        }
        if (lastTap) _mm256_storeu_si256(reinterpret_cast<__m256i*>(last + size_t(g0 + g) * 32), over);
        __m256i dl = _mm256_sub_epi16(_mm256_unpacklo_epi8(over, zero), mix[2 * g]);
        __m256i dh = _mm256_sub_epi16(_mm256_unpackhi_epi8(over, zero), mix[2 * g + 1]);
        if (Doubled) {
          dl = _mm256_add_epi16(dl, dl);
          dh = _mm256_add_epi16(dh, dh);
        }
        mix[2 * g] = _mm256_add_epi16(mix[2 * g], _mm256_mulhi_epi16(dl, a16));
        mix[2 * g + 1] = _mm256_add_epi16(mix[2 * g + 1], _mm256_mulhi_epi16(dh, a16));
      }
    }
    for (i32 g = 0; g < n; ++g) {
      __m256i* at = reinterpret_cast<__m256i*>(rowAt + size_t(g) * 32);
      if (Blend)
        _mm256_storeu_si256(at, _mm256_and_si256(_mm256_packus_epi16(mix[2 * g], mix[2 * g + 1]), keep));
      else
        _mm256_storeu_si256(at, mix[2 * g]);
    }
  }
}

}  // namespace

KELT_WIDE void TurnTapsRow32Avx2(const TurnTaps& tp, i32 y, i32 x0, i32 x1, u8* row, u8* last) {
  if (tp.count <= 0 || tp.count > 8 || x0 < 0 || x0 % 8 || x1 > tp.w || x0 >= x1) return;
  const i32 whole = (x1 - x0) / 8, x = x0 + whole * 8, tail = x1 - x;
  auto groups = [&](i32 from, u8* r, u8* l, i32 n) {
    if (tp.alpha < 128)
      TapsGroups<true, false>(tp, from, y, r, l, n);
    else
      TapsGroups<true, true>(tp, from, y, r, l, n);
  };
  if (whole) groups(x0, row + size_t(x0) * 4, last + size_t(x0) * 4, whole);
  if (!tail) return;
  // A short last group goes through copies; its lanes past the end read
  // pixels inside the picture too (the taps fit rows rounded up to eights),
  // which are not kept.
  u8 rowTail[32] = {}, lastTail[32];
  memcpy(rowTail, row + size_t(x) * 4, size_t(tail) * 4);
  groups(x, rowTail, lastTail, 1);
  memcpy(row + size_t(x) * 4, rowTail, size_t(tail) * 4);
  memcpy(last + size_t(x) * 4, lastTail, size_t(tail) * 4);
}

KELT_WIDE void TurnTapsReadRow32Avx2(const TurnTaps& tp, i32 y, u8* out) {
  if (tp.count > 0 && tp.count <= 8 && tp.w % 8 == 0) TapsGroups<false, false>(tp, 0, y, out, out, tp.w / 8);
}

KELT_WIDE void StretchRow32Avx2(const u8* in, u8* out, i32 n, i32 step) {
  i32 k = 0;
  if (n >= 8) {
    __m256i at = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step));
    const __m256i step8 = _mm256_set1_epi32(8 * step);
    for (; k + 8 <= n; k += 8, at = _mm256_add_epi32(at, step8))
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(k) * 4),
                          GatherPixels8(in, _mm256_srli_epi32(at, 16)));
  }
  for (; k < n; ++k) memcpy(out + size_t(k) * 4, in + size_t((k * step) >> 16) * 4, 4);
}
