// Four turned pixels per step: the source coordinates of four neighbours
// are stepped in one vector, their addresses made with one multiply-add,
// and the four pixels blended (or stored) as one vector. Runs that reach
// far outside the picture take the plain row code, so the pixels are the same.
#include <emmintrin.h>

#include <cstring>

#include "script/stage/screen_turns.h"
#include "script/stage/screen_turns_rows.h"

namespace {

inline __m128i Load32(const u8* p) {
  i32 v;
  memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}

// The shared part: sink(x, four pixels) for every group of four of
// [x0, w); the last (w - x0) % 4 pixels and the groups that leave the
// picture come from the plain code.
template <class Sink>
void TurnRowGroups(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 w, Sink&& sink) {
  const i32 pitchPx = src.pitch / 4;
  // Source coordinates with the centre folded in: (a >> 10) + c equals
  // (a + (c << 10)) >> 10 for any a.
  const i32 ax0 = (x0 - t.cx) * t.c - (y - t.cy) * t.sn + (t.cx << 10);
  const i32 ay0 = (y - t.cy) * t.c + (x0 - t.cx) * t.sn + (t.cy << 10);
  __m128i ax = _mm_setr_epi32(ax0, ax0 + t.c, ax0 + 2 * t.c, ax0 + 3 * t.c);
  __m128i ay = _mm_setr_epi32(ay0, ay0 + t.sn, ay0 + 2 * t.sn, ay0 + 3 * t.sn);
  const __m128i stepX = _mm_set1_epi32(4 * t.c), stepY = _mm_set1_epi32(4 * t.sn);
  const __m128i lastX = _mm_set1_epi32(t.w - 1), lastY = _mm_set1_epi32(t.h - 1);
  const __m128i width = _mm_set1_epi32(t.w), height = _mm_set1_epi32(t.h);
  const __m128i rowMul = _mm_set1_epi32(i32(u32(pitchPx) << 16 | 1u));
  const u8* px = src.px;
  alignas(16) i32 index[4];
  const i32 groupsEnd = x0 + (w - x0) / 4 * 4;
  // Both ends of the straight run inside means every pixel between is.
  auto inside = [&](i32 x) {
    const i32 sx = (ax0 + (x - x0) * t.c) >> 10, sy = (ay0 + (x - x0) * t.sn) >> 10;
    return u32(sx) < u32(t.w) && u32(sy) < u32(t.h);
  };
  const bool allInside = groupsEnd > x0 && inside(x0) && inside(groupsEnd - 1);
  i32 x = x0;
  for (; x < groupsEnd; x += 4, ax = _mm_add_epi32(ax, stepX), ay = _mm_add_epi32(ay, stepY)) {
    __m128i sx = _mm_srai_epi32(ax, 10), sy = _mm_srai_epi32(ay, 10);
    __m128i black = _mm_setzero_si128();
    if (!allInside) {
      if (t.wrap) {
        // One picture's width or height either way covers the turns of a
        // screen; what lies further takes the plain code.
        sx = _mm_add_epi32(sx, _mm_and_si128(_mm_srai_epi32(sx, 31), width));
        sx = _mm_sub_epi32(sx, _mm_and_si128(_mm_srai_epi32(_mm_sub_epi32(lastX, sx), 31), width));
        sy = _mm_add_epi32(sy, _mm_and_si128(_mm_srai_epi32(sy, 31), height));
        sy = _mm_sub_epi32(sy, _mm_and_si128(_mm_srai_epi32(_mm_sub_epi32(lastY, sy), 31), height));
      }
      const __m128i out =
          _mm_or_si128(_mm_or_si128(sx, sy), _mm_or_si128(_mm_sub_epi32(lastX, sx), _mm_sub_epi32(lastY, sy)));
      if (_mm_movemask_ps(_mm_castsi128_ps(out))) {
        if (t.wrap) {
          alignas(16) u8 four[16];
          TurnRowPlain(t, src, y, x, x + 4, four);
          sink(x, _mm_load_si128(reinterpret_cast<const __m128i*>(four)));
          continue;
        }
        // Black outside: those lanes read pixel (0, 0) and are cleared.
        black = _mm_srai_epi32(out, 31);
        sx = _mm_andnot_si128(black, sx);
        sy = _mm_andnot_si128(black, sy);
      }
    }
    // sx and sy are inside the picture, so they fit 16 bits: pair them and
    // make sx + sy * pitchPx with one multiply-add.
    const __m128i packed = _mm_packs_epi32(sx, sy);
    const __m128i pairs = _mm_unpacklo_epi16(packed, _mm_srli_si128(packed, 8));
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_madd_epi16(pairs, rowMul));
    const __m128i p0 = Load32(px + size_t(index[0]) * 4), p1 = Load32(px + size_t(index[1]) * 4);
    const __m128i p2 = Load32(px + size_t(index[2]) * 4), p3 = Load32(px + size_t(index[3]) * 4);
    sink(x, _mm_andnot_si128(black, _mm_unpacklo_epi64(_mm_unpacklo_epi32(p0, p1), _mm_unpacklo_epi32(p2, p3))));
  }
  if (x < w) {
    alignas(16) u8 four[16] = {};
    TurnRowPlain(t, src, y, x, w, four);
    sink(x, _mm_load_si128(reinterpret_cast<const __m128i*>(four)));
  }
}

// Stores the first min(4, w - x) pixels of v at out + 4 x.
inline void StoreUpTo4(u8* out, i32 x, i32 w, __m128i v) {
  if (x + 4 <= w) return _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4), v);
  alignas(16) u8 four[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(four), v);
  memcpy(out + size_t(x) * 4, four, size_t(w - x) * 4);
}

}  // namespace

bool TurnRowsUseVector(const SlotPixels& src) {
  return src.bytes == 4 && src.pitch % 4 == 0 && src.pitch / 4 < 32768 && src.width < 32768 && src.height < 32768;
}

void TurnRow32Sse2(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* out) {
  out -= size_t(x0) * 4;
  TurnRowGroups(t, src, y, x0, x1, [&](i32 x, __m128i v) { StoreUpTo4(out, x, x1, v); });
}

void TurnBlendRow32Sse2(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 w, u8* row, u32 alpha,
                        u32 keep) {
  row -= size_t(x0) * 4;
  const __m128i zero = _mm_setzero_si128();
  const __m128i keepMask = _mm_set1_epi32(i32(keep));
  const __m128i a16 = _mm_set1_epi16(short(alpha)), b16 = _mm_set1_epi16(short(256 - alpha));
  TurnRowGroups(t, src, y, x0, w, [&](i32 x, __m128i over) {
    __m128i base;
    if (x + 4 <= w) {
      base = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(x) * 4));
    } else {
      alignas(16) u8 four[16] = {};
      memcpy(four, row + size_t(x) * 4, size_t(w - x) * 4);
      base = _mm_load_si128(reinterpret_cast<const __m128i*>(four));
    }
    // b (256 - a) + o a stays below 65281, so it fits an unsigned lane.
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(base, zero), b16),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(over, zero), a16)), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(base, zero), b16),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(over, zero), a16)), 8);
    StoreUpTo4(row, x, w, _mm_and_si128(_mm_packus_epi16(lo, hi), keepMask));
  });
}
