// The blender's dense rows eight pixels at a time with the wider vector
// unit: the four-pixel kernels' arithmetic on twice the lanes, so every
// pixel is theirs. Only these functions are compiled for that unit, and they
// run only when the processor has it (see BlendRow32Sse2).
#include <immintrin.h>

#include <cstring>

#include "platform/graphics/alpha_blit_kernel.h"

#define KELT_WIDE __attribute__((target("avx2")))

namespace {

struct WideKernel {
  __m256i zero, keep, keyMask, key, uniformA;
};

KELT_WIDE inline __m256i Mix8(__m256i b16, __m256i o16, __m256i a2) {
  const __m256i d = _mm256_slli_epi16(_mm256_sub_epi16(o16, b16), 7);
  return _mm256_add_epi16(b16, _mm256_mulhi_epi16(d, a2));
}

// Eight pixels of base and over through eight mask bytes mm, as Blend4 does
// four. The 16-bit lanes of a 256-bit register hold pixels 0, 1, 4, 5 (low
// halves) and 2, 3, 6, 7 (high halves), as the unit unpacks within its two
// 128-bit lanes; the alphas are laid out to match.
KELT_WIDE inline __m256i Blend8(const blend_sse2::Kernel& k, const WideKernel& w, __m256i bp, __m256i op, u64 mm) {
  __m256i res;
  bool shortcut = false;
  __m256i aLo = w.uniformA, aHi = w.uniformA;
  if (k.masked) {
    if (mm == 0) {
      res = _mm256_and_si256(bp, w.keep);
      shortcut = true;
    } else if (mm == ~u64(0) && !k.additive) {
      res = _mm256_and_si256(op, w.keep);
      shortcut = true;
    } else {
      const __m128i m16 = _mm_cvtepu8_epi16(_mm_cvtsi64_si128(i64(mm)));
      __m128i a16 = _mm_sub_epi16(m16, _mm_cmpgt_epi16(m16, _mm_setzero_si128()));  // m + 1 where m > 0
      if (!k.additive) a16 = _mm_add_epi16(a16, a16);
      const __m128i a32l = _mm_unpacklo_epi16(a16, a16), a32h = _mm_unpackhi_epi16(a16, a16);
      aLo = _mm256_set_m128i(_mm_unpacklo_epi32(a32h, a32h), _mm_unpacklo_epi32(a32l, a32l));
      aHi = _mm256_set_m128i(_mm_unpackhi_epi32(a32h, a32h), _mm_unpackhi_epi32(a32l, a32l));
    }
  }
  if (!shortcut) {
    const __m256i ol = _mm256_unpacklo_epi8(op, w.zero), oh = _mm256_unpackhi_epi8(op, w.zero);
    if (k.additive) {
      const __m256i tl = _mm256_srli_epi16(_mm256_mullo_epi16(ol, aLo), 8);
      const __m256i th = _mm256_srli_epi16(_mm256_mullo_epi16(oh, aHi), 8);
      res = _mm256_adds_epu8(bp, _mm256_packus_epi16(tl, th));
    } else {
      const __m256i bl = _mm256_unpacklo_epi8(bp, w.zero), bh = _mm256_unpackhi_epi8(bp, w.zero);
      res = _mm256_packus_epi16(Mix8(bl, ol, aLo), Mix8(bh, oh, aHi));
    }
    res = _mm256_and_si256(res, w.keep);
  }
  if (k.keyed) {
    const __m256i sel = _mm256_cmpeq_epi32(_mm256_and_si256(op, w.keyMask), w.key);
    res = _mm256_or_si256(_mm256_and_si256(sel, bp), _mm256_andnot_si256(sel, res));
  }
  if (k.skipClear && k.masked && ((mm - 0x0101010101010101ull) & ~mm & 0x8080808080808080ull)) {  // a clear byte
    const __m128i z8 = _mm_cmpeq_epi8(_mm_cvtsi64_si128(i64(mm)), _mm_setzero_si128());
    const __m256i sel = _mm256_cvtepi8_epi32(z8);
    res = _mm256_or_si256(_mm256_and_si256(sel, bp), _mm256_andnot_si256(sel, res));
  }
  return res;
}

}  // namespace

KELT_WIDE void BlendRow32Avx2(const BlendChannels& c, const BlendRow& row) {
  using namespace blend_sse2;
  const Kernel k = MakeKernel(c, row);
  if (k.skipClear && !k.masked && row.alpha == 0) return;
  const WideKernel w{_mm256_setzero_si256(), _mm256_broadcastsi128_si256(k.keep),
                     _mm256_broadcastsi128_si256(k.keyMask), _mm256_broadcastsi128_si256(k.key),
                     _mm256_broadcastsi128_si256(k.uniformA)};
  const Rows r{row.dst, row.base, row.over, row.mask};
  const int width = row.width;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    u64 mm = 0;
    if (k.masked) {
      memcpy(&mm, r.mask + x, 8);
      if (k.skipClear && mm == 0) continue;
    }
    const __m256i bp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.base + x * 4));
    const __m256i op = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.over + x * 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.dst + x * 4), Blend8(k, w, bp, op, mm));
  }
  Run(k, r, x, width);
}
