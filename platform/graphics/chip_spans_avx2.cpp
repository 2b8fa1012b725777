// The chip frame's rows eight pixels at a time with the wider vector unit:
// the edge walk's texel steps in eight lanes and the blend in 16-bit lanes,
// giving the pixels of the plain code. Only these functions are compiled for
// that unit, and they are called only when the processor has it.
#include <immintrin.h>

#include <algorithm>

#include "platform/graphics/chip_spans.h"
#include "platform/graphics/wide_gather.h"

#define KELT_WIDE __attribute__((target("avx2")))

namespace {

// x / 255 rounded down for x up to 255 * 255: x * 0x8081 >> 23 is exact there.
KELT_WIDE inline __m256i Div255(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(short(0x8081))), 7);
}

// Four pixels' channels in 16-bit lanes: the texel over the target, as
// BlendChipTexel.
template <bool FullAlpha>
KELT_WIDE inline __m256i Blend4(__m256i tex, __m256i dst, __m256i alpha) {
  __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(tex, 0xFF), 0xFF);
  if (!FullAlpha) sa = Div255(_mm256_mullo_epi16(sa, alpha));
  const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), sa);
  return _mm256_add_epi16(Div255(_mm256_mullo_epi16(tex, sa)), Div255(_mm256_mullo_epi16(dst, rest)));
}

// Eight whole texels (alpha 255) over the target at the piece's alpha
// 0-254: the texels' weight is the piece's alpha alone.
KELT_WIDE inline __m256i BlendWhole4(__m256i tex, __m256i dst, __m256i alpha, __m256i rest) {
  return _mm256_add_epi16(Div255(_mm256_mullo_epi16(tex, alpha)), Div255(_mm256_mullo_epi16(dst, rest)));
}

KELT_WIDE inline __m256i BlendWhole8(__m256i tex, __m256i dst, __m256i alpha, __m256i rest) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = BlendWhole4(_mm256_unpacklo_epi8(tex, zero), _mm256_unpacklo_epi8(dst, zero), alpha, rest);
  const __m256i hi = BlendWhole4(_mm256_unpackhi_epi8(tex, zero), _mm256_unpackhi_epi8(dst, zero), alpha, rest);
  return _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF));
}

template <bool FullAlpha>
KELT_WIDE inline __m256i Blend8(__m256i tex, __m256i dst, __m256i alpha) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = Blend4<FullAlpha>(_mm256_unpacklo_epi8(tex, zero), _mm256_unpacklo_epi8(dst, zero), alpha);
  const __m256i hi = Blend4<FullAlpha>(_mm256_unpackhi_epi8(tex, zero), _mm256_unpackhi_epi8(dst, zero), alpha);
  return _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF));
}

// One step of eight lanes' texel coordinate: the whole part and the
// remainder, carried when the remainder reaches the area.
KELT_WIDE inline void Step(__m256i& whole, __m256i& rest, __m256i q, __m256i r, __m256i areaLess1, __m256i area) {
  whole = _mm256_add_epi32(whole, q);
  rest = _mm256_add_epi32(rest, r);
  const __m256i carry = _mm256_cmpgt_epi32(rest, areaLess1);
  rest = _mm256_sub_epi32(rest, _mm256_and_si256(carry, area));
  whole = _mm256_sub_epi32(whole, carry);
}

// A coordinate's whole parts and remainders at the eight lanes' pixels, k
// steps in for lane k: k * r < 8 * area fits the lanes, so at most seven
// carries come off in three halvings.
KELT_WIDE inline void StartLanes(i64 whole, i64 rest, i64 q, i64 r, i64 area, __m256i* lw, __m256i* lr) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i w = _mm256_add_epi32(_mm256_set1_epi32(i32(whole)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(i32(q))));
  __m256i x = _mm256_add_epi32(_mm256_set1_epi32(i32(rest)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(i32(r))));
  for (i32 m : {4, 2, 1}) {
    const __m256i carry = _mm256_cmpgt_epi32(x, _mm256_set1_epi32(i32(m * area - 1)));
    x = _mm256_sub_epi32(x, _mm256_and_si256(carry, _mm256_set1_epi32(i32(m * area))));
    w = _mm256_add_epi32(w, _mm256_and_si256(carry, _mm256_set1_epi32(m)));
  }
  *lw = w;
  *lr = x;
}

template <bool FullAlpha>
KELT_WIDE void SpanLanes(const ChipSpan& sp, const ChipSteps& st, const ChipTileTexels& tile, u32 alpha) {
  __m256i lu, lur, lv, lvr;
  StartLanes(sp.u, sp.ur, st.uq, st.ur, st.area, &lu, &lur);
  StartLanes(sp.v, sp.vr, st.vq, st.vr, st.area, &lv, &lvr);
  const __m256i area = _mm256_set1_epi32(i32(st.area)), areaLess1 = _mm256_set1_epi32(i32(st.area - 1));
  const __m256i q8u = _mm256_set1_epi32(i32(st.eightUq)), r8u = _mm256_set1_epi32(i32(st.eightUr));
  const __m256i q8v = _mm256_set1_epi32(i32(st.eightVq)), r8v = _mm256_set1_epi32(i32(st.eightVr));
  // Texels inside the tile and the picture: 0 <= u < uLimit, 0 <= v < vLimit.
  const i64 uLimit = std::min<i64>(kChipTileSide, i64(tile.width) - tile.left);
  const i64 vLimit = std::min<i64>(kChipTileSide, i64(tile.height) - tile.top);
  const __m256i uLim = _mm256_set1_epi32(i32(std::max<i64>(uLimit, 0)));
  const __m256i vLim = _mm256_set1_epi32(i32(std::max<i64>(vLimit, 0)));
  const __m256i minus1 = _mm256_set1_epi32(-1), pitch = _mm256_set1_epi32(i32(tile.width));
  const __m256i first = _mm256_set1_epi32(i32(size_t(tile.top) * tile.width + tile.left));
  const __m256i alpha16 = _mm256_set1_epi16(short(alpha)), rest16 = _mm256_set1_epi16(short(255 - alpha));
  const __m256i opaque = _mm256_set1_epi32(i32(0xFF000000u)), colour = _mm256_set1_epi32(0x00FFFFFF);
  const u8* texels = reinterpret_cast<const u8*>(tile.picture);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // A row that keeps to one texel row and steps at most a texel a pixel, as
  // the pieces still in place do.
  const bool level = st.vq == 0 && st.vr == 0 && (st.uq == 0 || (st.uq == 1 && st.ur == 0));
  for (i64 i = 0; i < sp.n; i += 8) {
    const __m256i inside =
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(lu, minus1), _mm256_cmpgt_epi32(uLim, lu)),
                         _mm256_and_si256(_mm256_cmpgt_epi32(lv, minus1), _mm256_cmpgt_epi32(vLim, lv)));
    __m256i tex;
    const i32 u0 = _mm256_cvtsi256_si32(lu), v0 = _mm256_cvtsi256_si32(lv);
    if (level && u0 >= 0 && u0 + 8 <= uLimit && v0 >= 0 && v0 < vLimit) {
      // The eight texels lie within eight of one texel row: one load, put in
      // place by the lanes' distances from the first.
      const u32* row = tile.picture + (size_t(tile.top) + size_t(v0)) * tile.width + tile.left + size_t(u0);
      tex = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)),
                                        _mm256_sub_epi32(lu, _mm256_set1_epi32(u0)));
    } else {
      const __m256i index =
          _mm256_and_si256(_mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(lv, pitch), lu), first), inside);
      tex = GatherPixels8(texels, index);
    }
    tex = _mm256_and_si256(tex, inside);
    int* at = reinterpret_cast<int*>(sp.dst + i);
    // Whole texels: at full alpha they cover the target (no blend), below
    // it the piece's alpha alone weighs them.
    const __m256i wholeLanes = tile.opaque ? inside : _mm256_cmpeq_epi32(_mm256_and_si256(tex, opaque), opaque);
    const bool whole = _mm256_movemask_epi8(wholeLanes) == -1;
    // The last pixels: the lanes past the span neither read nor write.
    const bool last = i + 8 > sp.n;
    const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(i32(sp.n - i)), lane);
    __m256i out;
    if (whole && FullAlpha) {
      out = _mm256_and_si256(tex, colour);
    } else {
      const __m256i under =
          last ? _mm256_maskload_epi32(at, keep) : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      out = whole ? BlendWhole8(tex, under, alpha16, rest16) : Blend8<FullAlpha>(tex, under, alpha16);
    }
    if (last)
      _mm256_maskstore_epi32(at, keep, out);
    else
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), out);
    Step(lu, lur, q8u, r8u, areaLess1, area);
    Step(lv, lvr, q8v, r8v, areaLess1, area);
  }
}

}  // namespace

KELT_WIDE void DrawChipSpanAvx2(const ChipSpan& sp, const ChipSteps& st, const ChipTileTexels& tile, u32 alpha) {
  if (alpha == 255)
    SpanLanes<true>(sp, st, tile, alpha);
  else
    SpanLanes<false>(sp, st, tile, alpha);
}

KELT_WIDE void DrawChipRowOverBlackAvx2(u32* dst, const u32* texels, i64 n) {
  i64 i = 0;
  const __m256i black = _mm256_setzero_si256();
  for (; i + 8 <= n; i += 8) {
    const __m256i tex = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Blend8<true>(tex, black, black));
  }
  for (; i < n; ++i) dst[i] = BlendChipTexel(texels[i], 0, 255);
}

namespace {

// Four pixels' channels in 16-bit lanes, as BlendChipTexelWhole: each colour
// weighed in 256ths; alpha 0 keeps the target, alpha 255 takes the texel.
KELT_WIDE inline __m256i BlendWholeRect4(__m256i tex, __m256i dst) {
  const __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(tex, 0xFF), 0xFF);
  const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), sa);
  const __m256i mixed = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(tex, sa), 8),
                                         _mm256_srli_epi16(_mm256_mullo_epi16(dst, rest), 8));
  const __m256i none = _mm256_cmpeq_epi16(sa, _mm256_setzero_si256());
  const __m256i all = _mm256_cmpeq_epi16(sa, _mm256_set1_epi16(255));
  return _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, dst, none), tex, all);
}

KELT_WIDE inline __m256i BlendWholeRect8(__m256i tex, __m256i dst) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = BlendWholeRect4(_mm256_unpacklo_epi8(tex, zero), _mm256_unpacklo_epi8(dst, zero));
  const __m256i hi = BlendWholeRect4(_mm256_unpackhi_epi8(tex, zero), _mm256_unpackhi_epi8(dst, zero));
  return _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF));
}

}  // namespace

KELT_WIDE void DrawChipRowBlendedAvx2(u32* dst, const u32* texels, i64 n, u32 alpha) {
  i64 i = 0;
  const __m256i alpha16 = _mm256_set1_epi16(short(alpha));
  for (; i + 8 <= n; i += 8) {
    const __m256i tex = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
    const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i out = alpha == 255 ? BlendWholeRect8(tex, under) : Blend8<false>(tex, under, alpha16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  for (; i < n; ++i)
    dst[i] = alpha == 255 ? BlendChipTexelWhole(texels[i], dst[i]) : BlendChipTexel(texels[i], dst[i], alpha);
}
