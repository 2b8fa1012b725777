// Four 32-bit pixels per step, channels in 16-bit lanes. The mix is computed
// as b * (256 - a) + o * a, which stays below 65281 and so fits an unsigned
// lane exactly; the result equals the plain code's pixel for pixel.
#include <emmintrin.h>

#include <cstring>

#include "platform/graphics/alpha_blit_rows.h"

static inline __m128i Mix(__m128i b16, __m128i o16, __m128i a16, __m128i c256) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(b16, _mm_sub_epi16(c256, a16)), _mm_mullo_epi16(o16, a16));
  return _mm_srli_epi16(t, 8);
}

void BlendRow32Sse2(const BlendChannels& c, const BlendRow& row) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c256 = _mm_set1_epi16(256);
  const __m128i keep = _mm_set1_epi32(int(c.mask[0] | c.mask[1] | c.mask[2]));
  const __m128i keyMask = _mm_set1_epi32(int(c.keyMask));
  const __m128i key = _mm_set1_epi32(int(row.key & c.keyMask));
  const __m128i uniform = _mm_set1_epi16(short(row.alpha));
  const bool keyed = row.flags & 1;
  const bool additive = row.flags & 4;
  const u8* mask = row.mask;
  int x = 0;
  for (; x + 4 <= row.width; x += 4) {
    __m128i bp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.base + x * 4));
    __m128i op = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.over + x * 4));
    __m128i res;
    __m128i aLo = uniform, aHi = uniform;
    u32 mm = 0;
    bool shortcut = false;
    if (mask) {
      memcpy(&mm, mask + x, 4);
      if (mm == 0) {
        res = _mm_and_si128(bp, keep);
        shortcut = true;
      } else if (mm == 0xFFFFFFFFu && !additive) {
        res = _mm_and_si128(op, keep);
        shortcut = true;
      } else {
        __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(mm)), zero);
        __m128i a16 = _mm_sub_epi16(m16, _mm_cmpgt_epi16(m16, zero));  // m + 1 where m > 0
        __m128i a32 = _mm_unpacklo_epi16(a16, a16);
        aLo = _mm_unpacklo_epi32(a32, a32);
        aHi = _mm_unpackhi_epi32(a32, a32);
      }
    }
    if (!shortcut) {
      __m128i bl = _mm_unpacklo_epi8(bp, zero), bh = _mm_unpackhi_epi8(bp, zero);
      __m128i ol = _mm_unpacklo_epi8(op, zero), oh = _mm_unpackhi_epi8(op, zero);
      if (additive) {
        __m128i tl = _mm_srli_epi16(_mm_mullo_epi16(ol, aLo), 8);
        __m128i th = _mm_srli_epi16(_mm_mullo_epi16(oh, aHi), 8);
        res = _mm_adds_epu8(bp, _mm_packus_epi16(tl, th));
      } else {
        res = _mm_packus_epi16(Mix(bl, ol, aLo, c256), Mix(bh, oh, aHi, c256));
      }
      res = _mm_and_si128(res, keep);
    }
    if (keyed) {
      __m128i sel = _mm_cmpeq_epi32(_mm_and_si128(op, keyMask), key);
      res = _mm_or_si128(_mm_and_si128(sel, bp), _mm_andnot_si128(sel, res));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row.dst + x * 4), res);
  }
  if (x < row.width) {
    BlendRow rest = row;
    rest.dst += x * 4;
    rest.base += x * 4;
    rest.over += x * 4;
    if (rest.mask) rest.mask += x;
    rest.width -= x;
    BlendRowPlain(c, 4, rest);
  }
}
