// Turned spans eight pixels at a time with the wider vector unit: the same
// coordinates and blend as the four-pixel code. Only these functions are
// compiled for that unit, and they are called only when the processor has it.
#include <immintrin.h>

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
