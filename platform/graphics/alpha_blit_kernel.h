// The vector kernels of the blender, four 32-bit pixels per step (two and
// one at row ends), for its own rows and for callers that pick the pixels
// themselves (a sparse mask's runs): every pixel they write is the plain
// code's pixel.
#pragma once
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/alpha_blit_rows.h"

namespace blend_sse2 {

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

// Channels in 16-bit lanes. The mix b + ((o - b) a >> 8) is the plain
// b (256 - a) + o a >> 8 rewritten (the shift floors, so the two agree for
// negative differences too). With the difference shifted up by 7 and the
// alpha doubled, one signed high-half multiply gives that floor: the product
// (o - b) a 256 stays within 32 bits, and both factors within 16.
__attribute__((always_inline)) inline __m128i Mix(__m128i b16, __m128i o16, __m128i a2) {
  const __m128i d = _mm_slli_epi16(_mm_sub_epi16(o16, b16), 7);
  return _mm_add_epi16(b16, _mm_mulhi_epi16(d, a2));
}

// The kernels below take the blend's flags from the kernel (F = -1) or, for
// a caller that knows them, as the constant F (AlphaBlit's flag bits; the
// mask bit then says whether there is a mask), so that the tests on them
// drop out of the code.
template <int F, int Bit>
__attribute__((always_inline)) inline bool Flag(bool atRunTime) {
  if constexpr (F < 0) return atRunTime; else return (F & Bit) != 0;
}
template <int F> inline bool Keyed(const Kernel& k) { return Flag<F, kAlphaBlitColorKey>(k.keyed); }
template <int F> inline bool Additive(const Kernel& k) { return Flag<F, kAlphaBlitAdditive>(k.additive); }
template <int F> inline bool Masked(const Kernel& k) { return Flag<F, kAlphaBlitMask>(k.masked); }
template <int F> inline bool SkipClear(const Kernel& k) { return Flag<F, kAlphaBlitSkipClear>(k.skipClear); }

// Four pixels of base and over through four mask bytes mm (ignored without a mask).
template <int F = -1>
__attribute__((always_inline)) inline __m128i Blend4(const Kernel& k, __m128i bp, __m128i op, u32 mm) {
  __m128i res;
  bool shortcut = false;
  __m128i aLo = k.uniformA, aHi = k.uniformA;
  if (Masked<F>(k)) {
    if (mm == 0) {
      res = _mm_and_si128(bp, k.keep);
      shortcut = true;
    } else if (mm == 0xFFFFFFFFu && !Additive<F>(k)) {
      res = _mm_and_si128(op, k.keep);
      shortcut = true;
    } else {
      const __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(mm)), k.zero);
      __m128i a16 = _mm_sub_epi16(m16, _mm_cmpgt_epi16(m16, k.zero));  // m + 1 where m > 0
      if (!Additive<F>(k)) a16 = _mm_add_epi16(a16, a16);
      const __m128i a32 = _mm_unpacklo_epi16(a16, a16);
      aLo = _mm_unpacklo_epi32(a32, a32);
      aHi = _mm_unpackhi_epi32(a32, a32);
    }
  }
  if (!shortcut) {
    const __m128i ol = _mm_unpacklo_epi8(op, k.zero), oh = _mm_unpackhi_epi8(op, k.zero);
    if (Additive<F>(k)) {
      const __m128i tl = _mm_srli_epi16(_mm_mullo_epi16(ol, aLo), 8);
      const __m128i th = _mm_srli_epi16(_mm_mullo_epi16(oh, aHi), 8);
      res = _mm_adds_epu8(bp, _mm_packus_epi16(tl, th));
    } else {
      const __m128i bl = _mm_unpacklo_epi8(bp, k.zero), bh = _mm_unpackhi_epi8(bp, k.zero);
      res = _mm_packus_epi16(Mix(bl, ol, aLo), Mix(bh, oh, aHi));
    }
    res = _mm_and_si128(res, k.keep);
  }
  if (Keyed<F>(k)) {
    const __m128i sel = _mm_cmpeq_epi32(_mm_and_si128(op, k.keyMask), k.key);
    res = _mm_or_si128(_mm_and_si128(sel, bp), _mm_andnot_si128(sel, res));
  }
  if (SkipClear<F>(k) && Masked<F>(k) && ((mm - 0x01010101u) & ~mm & 0x80808080u)) {  // some mask byte is 0
    const __m128i z8 = _mm_cmpeq_epi8(_mm_cvtsi32_si128(int(mm)), k.zero);
    const __m128i z16 = _mm_unpacklo_epi8(z8, z8);
    const __m128i sel = _mm_unpacklo_epi16(z16, z16);
    res = _mm_or_si128(_mm_and_si128(sel, bp), _mm_andnot_si128(sel, res));
  }
  return res;
}

inline Kernel MakeKernel(const BlendChannels& c, const BlendRow& row) {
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
template <int F = -1>
__attribute__((always_inline)) inline void Group(const Kernel& k, const Rows& r, int x) {
  u32 mm = 0;
  if (Masked<F>(k)) {
    memcpy(&mm, r.mask + x, 4);
    if (SkipClear<F>(k) && mm == 0) return;
  }
  const __m128i bp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.base + x * 4));
  const __m128i op = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.over + x * 4));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r.dst + x * 4), Blend4<F>(k, bp, op, mm));
}

// Two pixels at x in the low lanes, the lanes above them computed on zeros
// and not stored. Their mask bytes are taken as 255, which no lane stored
// depends on, so that the clear-pixel test looks at the two alone.
template <int F = -1>
__attribute__((always_inline)) inline void Pair(const Kernel& k, const Rows& r, int x) {
  u32 mm = 0;
  if (Masked<F>(k)) {
    u16 m2;
    memcpy(&m2, r.mask + x, 2);
    if (SkipClear<F>(k) && m2 == 0) return;
    mm = 0xFFFF0000u | m2;
  }
  const __m128i bp = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.base + x * 4));
  const __m128i op = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.over + x * 4));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(r.dst + x * 4), Blend4<F>(k, bp, op, mm));
}

// One pixel at x in the lowest lane (the mask bytes above as in Pair).
template <int F = -1>
__attribute__((always_inline)) inline void Single(const Kernel& k, const Rows& r, int x) {
  const u32 m1 = Masked<F>(k) ? r.mask[x] : 0;
  if (SkipClear<F>(k) && Masked<F>(k) && m1 == 0) return;
  const u32 mm = Masked<F>(k) ? 0xFFFFFF00u | m1 : 0;
  u32 b1, o1;
  memcpy(&b1, r.base + x * 4, 4);
  memcpy(&o1, r.over + x * 4, 4);
  const u32 v = u32(_mm_cvtsi128_si32(Blend4<F>(k, _mm_cvtsi32_si128(int(b1)), _mm_cvtsi32_si128(int(o1)), mm)));
  memcpy(r.dst + x * 4, &v, 4);
}

// The last zero to three pixels before end: two and one.
template <int F = -1>
__attribute__((always_inline)) inline void Tail(const Kernel& k, const Rows& r, int x, int end) {
  if (end - x >= 2) {
    Pair<F>(k, r, x);
    x += 2;
  }
  if (x < end) Single<F>(k, r, x);
}

// Pixels x to end: fours, then two and one.
template <int F = -1>
__attribute__((always_inline)) inline void Run(const Kernel& k, const Rows& r, int x, int end) {
  for (; x + 4 <= end; x += 4) Group<F>(k, r, x);
  Tail<F>(k, r, x, end);
}

// Pixels x to end of a masked row whose clear pixels are left alone (skip
// clear): sixteen clear mask bytes at once cost one compare and touch no
// pixel, and each group of four blended starts at a set byte, so that a
// short run of set bytes (a rain streak) takes one group wherever it lies.
// Every pixel is still blended once at most, by the same kernel.
template <int F = -1>
__attribute__((always_inline)) inline void RunSparse(const Kernel& k, const Rows& r, int x, int end) {
  int done = x;  // the pixels before done are drawn
  for (; x + 16 <= end; x += 16) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.mask + x));
    u32 live = ~u32(_mm_movemask_epi8(_mm_cmpeq_epi8(m, k.zero))) & 0xFFFFu;
    if (done > x) live &= ~0u << (done - x);  // the last group of the block before reached in
    while (live) {
      const int at = x + __builtin_ctz(live);
      if (at + 4 > end) {
        Tail<F>(k, r, at, end);
        done = end;
        break;
      }
      Group<F>(k, r, at);
      done = at + 4;
      live = done - x >= 16 ? 0 : live & (~0u << (done - x));
    }
  }
  Run<F>(k, r, std::max(x, done), end);
}

}  // namespace blend_sse2
