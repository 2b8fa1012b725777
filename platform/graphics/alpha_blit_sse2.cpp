// Four 32-bit pixels per step, channels in 16-bit lanes; the result equals
// the plain code's pixel for pixel. The mix b + ((o - b) a >> 8) is the
// plain b (256 - a) + o a >> 8 rewritten (the shift floors, so the two agree
// for negative differences too). With the difference shifted up by 7 and the
// alpha doubled, one signed high-half multiply gives that floor: the
// product (o - b) a 256 stays within 32 bits, and both factors within 16.
#include <emmintrin.h>

#include <cstring>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/alpha_blit_rows.h"

namespace {

struct Kernel {
  __m128i zero;
  __m128i keep;      // the three channels; the top byte is cleared
  __m128i keyMask;
  __m128i key;
  __m128i uniformA;  // the uniform alpha as the blend takes it: doubled for the mix, whole when added
  bool keyed;
  bool additive;
  bool masked;
  bool skipClear;  // pixels of mask byte 0 keep the base pixel whole
};

__attribute__((always_inline)) inline __m128i Mix(__m128i b16, __m128i o16, __m128i a2) {
  const __m128i d = _mm_slli_epi16(_mm_sub_epi16(o16, b16), 7);
  return _mm_add_epi16(b16, _mm_mulhi_epi16(d, a2));
}

// Four pixels of base and over through four mask bytes mm (ignored without a mask).
__attribute__((always_inline)) inline __m128i Blend4(const Kernel& k, __m128i bp, __m128i op, u32 mm) {
  __m128i res;
  bool shortcut = false;
  __m128i aLo = k.uniformA, aHi = k.uniformA;
  if (k.masked) {
    if (mm == 0) {
      res = _mm_and_si128(bp, k.keep);
      shortcut = true;
    } else if (mm == 0xFFFFFFFFu && !k.additive) {
      res = _mm_and_si128(op, k.keep);
      shortcut = true;
    } else {
      const __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(mm)), k.zero);
      __m128i a16 = _mm_sub_epi16(m16, _mm_cmpgt_epi16(m16, k.zero));  // m + 1 where m > 0
      if (!k.additive) a16 = _mm_add_epi16(a16, a16);
      const __m128i a32 = _mm_unpacklo_epi16(a16, a16);
      aLo = _mm_unpacklo_epi32(a32, a32);
      aHi = _mm_unpackhi_epi32(a32, a32);
    }
  }
  if (!shortcut) {
    const __m128i ol = _mm_unpacklo_epi8(op, k.zero), oh = _mm_unpackhi_epi8(op, k.zero);
    if (k.additive) {
      const __m128i tl = _mm_srli_epi16(_mm_mullo_epi16(ol, aLo), 8);
      const __m128i th = _mm_srli_epi16(_mm_mullo_epi16(oh, aHi), 8);
      res = _mm_adds_epu8(bp, _mm_packus_epi16(tl, th));
    } else {
      const __m128i bl = _mm_unpacklo_epi8(bp, k.zero), bh = _mm_unpackhi_epi8(bp, k.zero);
      res = _mm_packus_epi16(Mix(bl, ol, aLo), Mix(bh, oh, aHi));
    }
    res = _mm_and_si128(res, k.keep);
  }
  if (k.keyed) {
    const __m128i sel = _mm_cmpeq_epi32(_mm_and_si128(op, k.keyMask), k.key);
    res = _mm_or_si128(_mm_and_si128(sel, bp), _mm_andnot_si128(sel, res));
  }
  if (k.skipClear && k.masked && ((mm - 0x01010101u) & ~mm & 0x80808080u)) {  // some mask byte is 0
    const __m128i z8 = _mm_cmpeq_epi8(_mm_cvtsi32_si128(int(mm)), k.zero);
    const __m128i z16 = _mm_unpacklo_epi8(z8, z8);
    const __m128i sel = _mm_unpacklo_epi16(z16, z16);
    res = _mm_or_si128(_mm_and_si128(sel, bp), _mm_andnot_si128(sel, res));
  }
  return res;
}

Kernel MakeKernel(const BlendChannels& c, const BlendRow& row) {
  Kernel k;
  k.zero = _mm_setzero_si128();
  k.keep = _mm_set1_epi32(int(c.mask[0] | c.mask[1] | c.mask[2]));
  k.keyMask = _mm_set1_epi32(int(c.keyMask));
  k.key = _mm_set1_epi32(int(row.key & c.keyMask));
  k.keyed = row.flags & 1;
  k.additive = row.flags & 4;
  k.masked = row.mask != nullptr;
  k.skipClear = row.flags & kAlphaBlitSkipClear;
  k.uniformA = _mm_set1_epi16(short(k.additive ? row.alpha : 2 * row.alpha));
  return k;
}

// The pixel rows of a BlendRow, held apart from it so that the stores into
// dst do not make the compiler read the pointers again.
struct Rows {
  u8* dst;
  const u8* base;
  const u8* over;
  const u8* mask;
};

// The group of four pixels at x; a clear group is not written when the row asks.
__attribute__((always_inline)) inline void Group(const Kernel& k, const Rows& r, int x) {
  u32 mm = 0;
  if (k.masked) {
    memcpy(&mm, r.mask + x, 4);
    if (k.skipClear && mm == 0) return;
  }
  const __m128i bp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.base + x * 4));
  const __m128i op = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.over + x * 4));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r.dst + x * 4), Blend4(k, bp, op, mm));
}

}  // namespace

void BlendRow32Sse2(const BlendChannels& c, const BlendRow& row) {
  const Kernel k = MakeKernel(c, row);
  if (k.skipClear && !k.masked && row.alpha == 0) return;
  const Rows r{row.dst, row.base, row.over, row.mask};
  const int width = row.width;
  int x = 0;
  if (k.skipClear && k.masked) {
    // Sixteen clear mask bytes at once: the open spaces of a sparse picture
    // cost one compare and touch no pixel.
    for (; x + 16 <= width; x += 16) {
      const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.mask + x));
      const u32 clear = u32(_mm_movemask_epi8(_mm_cmpeq_epi8(m, k.zero)));
      if (clear == 0xFFFF) continue;
      for (int g = 0; g < 4; ++g)
        if (((clear >> (4 * g)) & 0xF) != 0xF) Group(k, r, x + 4 * g);
    }
  }
  for (; x + 4 <= width; x += 4) Group(k, r, x);
  const int rest = width - x;
  if (rest <= 0) return;
  alignas(16) u8 d[16];
  if (width >= 4) {
    // The last one to three pixels as the last lanes of the row's final four:
    // the lanes before them, already drawn, are computed but not stored.
    const int at = width - 4, skip = 4 - rest;
    u32 mm = 0;
    if (k.masked) {
      memcpy(&mm, r.mask + at, 4);
      if (k.skipClear && (mm >> (8 * skip)) == 0) return;
    }
    const __m128i bp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.base + at * 4));
    const __m128i op = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.over + at * 4));
    _mm_store_si128(reinterpret_cast<__m128i*>(d), Blend4(k, bp, op, mm));
    memcpy(r.dst + x * 4, d + skip * 4, size_t(rest) * 4);
    return;
  }
  // A row shorter than four pixels, in padded copies.
  alignas(16) u8 b[16] = {}, o[16] = {};
  u32 mm = 0;
  memcpy(b, r.base, size_t(rest) * 4);
  memcpy(o, r.over, size_t(rest) * 4);
  if (k.masked) memcpy(&mm, r.mask, size_t(rest));
  _mm_store_si128(reinterpret_cast<__m128i*>(d),
                  Blend4(k, _mm_load_si128(reinterpret_cast<const __m128i*>(b)),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(o)), mm));
  memcpy(r.dst, d, size_t(rest) * 4);
}
