// Turned rows four pixels at a time. A row is cut into runs that stay inside
// one copy of the picture (ForTurnRuns), so the inner loops step the source
// coordinates of four neighbours in one vector and make their addresses with
// one multiply-add, with no wrap or bounds test per pixel.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/host/host_system.h"
#include "script/stage/screen_turns.h"
#include "script/stage/screen_turns_rows.h"

namespace {

inline __m128i Load32(const u8* p) {
  i32 v;
  memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}

inline const u8* SpanPixel(const TurnSpan& sp, i32 a, i32 b) {
  return sp.px + (size_t(b >> 10) * size_t(sp.pitchPx) + size_t(a >> 10)) * 4;
}

// (b (256 - alpha) + o alpha) >> 8 on each byte, masked to keep.
inline u32 BlendPixel32(u32 b, u32 o, u32 alpha, u32 keep) {
  u32 r = 0;
  for (int sh = 0; sh < 32; sh += 8)
    r |= ((((b >> sh) & 0xFF) * (256 - alpha) + ((o >> sh) & 0xFF) * alpha) >> 8) << sh;
  return r & keep;
}

// Four turned pixels from (ax, ay): the coordinates are inside the picture,
// so they fit 16 bits and pair up for sx + sy * pitch in one multiply-add.
inline __m128i Gather4(const u8* px, __m128i ax, __m128i ay, __m128i rowMul) {
  const __m128i pairs = _mm_or_si128(_mm_srli_epi32(ax, 10), _mm_slli_epi32(_mm_srai_epi32(ay, 10), 16));
  const __m128i index = _mm_madd_epi16(pairs, rowMul);
  const i32 i0 = _mm_cvtsi128_si32(index), i1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0x55));
  const i32 i2 = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0xAA)), i3 = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0xFF));
  const __m128i p0 = Load32(px + size_t(i0) * 4), p1 = Load32(px + size_t(i1) * 4);
  const __m128i p2 = Load32(px + size_t(i2) * 4), p3 = Load32(px + size_t(i3) * 4);
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(p0, p1), _mm_unpacklo_epi32(p2, p3));
}

// Steps four lanes through the span; calls group(k, pixels) for pixels
// [k, k + 4) and returns the count done.
template <class Group>
i32 SpanGroups(const TurnSpan& sp, Group&& group) {
  if (sp.n < 4) return 0;
  __m128i ax = _mm_setr_epi32(sp.a, sp.a + sp.c, sp.a + 2 * sp.c, sp.a + 3 * sp.c);
  __m128i ay = _mm_setr_epi32(sp.b, sp.b + sp.s, sp.b + 2 * sp.s, sp.b + 3 * sp.s);
  const __m128i stepX = _mm_set1_epi32(4 * sp.c), stepY = _mm_set1_epi32(4 * sp.s);
  const __m128i rowMul = _mm_set1_epi32(i32(u32(sp.pitchPx) << 16 | 1u));
  i32 k = 0;
  for (; k + 4 <= sp.n; k += 4, ax = _mm_add_epi32(ax, stepX), ay = _mm_add_epi32(ay, stepY))
    group(k, Gather4(sp.px, ax, ay, rowMul));
  return k;
}

}  // namespace

void TurnSpanCopy32Sse2(const TurnSpan& sp, u8* out) {
  const i32 done = SpanGroups(sp, [&](i32 k, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(k) * 4), v);
  });
  for (i32 k = done; k < sp.n; ++k) memcpy(out + size_t(k) * 4, SpanPixel(sp, sp.a + k * sp.c, sp.b + k * sp.s), 4);
}

void TurnSpanBlend32Sse2(const TurnSpan& sp, u8* row, u32 alpha, u32 keep) {
  const __m128i zero = _mm_setzero_si128(), keepMask = _mm_set1_epi32(i32(keep));
  // b + (o - b) alpha / 256 rounded down is b (256 - alpha) + o alpha >> 8:
  // the top half of the difference times alpha * 256, or of the doubled
  // difference times alpha * 128 where alpha * 256 would not fit 16 bits.
  const bool doubled = alpha >= 128;
  const __m128i a16 = _mm_set1_epi16(short(doubled ? alpha * 128 : alpha * 256));
  auto mix = [&](__m128i b, __m128i o) {
    __m128i d = _mm_sub_epi16(o, b);
    if (doubled) d = _mm_add_epi16(d, d);
    return _mm_add_epi16(b, _mm_mulhi_epi16(d, a16));
  };
  const i32 done = SpanGroups(sp, [&](i32 k, __m128i over) {
    __m128i* at = reinterpret_cast<__m128i*>(row + size_t(k) * 4);
    const __m128i base = _mm_loadu_si128(at);
    const __m128i lo = mix(_mm_unpacklo_epi8(base, zero), _mm_unpacklo_epi8(over, zero));
    const __m128i hi = mix(_mm_unpackhi_epi8(base, zero), _mm_unpackhi_epi8(over, zero));
    _mm_storeu_si128(at, _mm_and_si128(_mm_packus_epi16(lo, hi), keepMask));
  });
  for (i32 k = done; k < sp.n; ++k) {
    u32 b, o;
    memcpy(&b, row + size_t(k) * 4, 4);
    memcpy(&o, SpanPixel(sp, sp.a + k * sp.c, sp.b + k * sp.s), 4);
    b = BlendPixel32(b, o, alpha, keep);
    memcpy(row + size_t(k) * 4, &b, 4);
  }
}

void StretchRow32Sse2(const u8* in, u8* out, i32 n, i32 step) {
  i32 k = 0;
  if (n >= 4) {
    __m128i at = _mm_setr_epi32(0, step, 2 * step, 3 * step);
    const __m128i step4 = _mm_set1_epi32(4 * step);
    for (; k + 4 <= n; k += 4, at = _mm_add_epi32(at, step4)) {
      const __m128i index = _mm_srli_epi32(at, 16);
      const i32 i0 = _mm_cvtsi128_si32(index), i1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0x55));
      const i32 i2 = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0xAA));
      const i32 i3 = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0xFF));
      const __m128i p0 = Load32(in + size_t(i0) * 4), p1 = Load32(in + size_t(i1) * 4);
      const __m128i p2 = Load32(in + size_t(i2) * 4), p3 = Load32(in + size_t(i3) * 4);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(k) * 4),
                       _mm_unpacklo_epi64(_mm_unpacklo_epi32(p0, p1), _mm_unpacklo_epi32(p2, p3)));
    }
  }
  for (; k < n; ++k) memcpy(out + size_t(k) * 4, in + size_t((k * step) >> 16) * 4, 4);
}

bool TurnRowsUseVector(const SlotPixels& src) {
  return src.bytes == 4 && src.pitch % 4 == 0 && src.pitch / 4 < 32768 && src.width < 32768 && src.height < 32768;
}

namespace {

bool WideOn = TurnRowsWideAvailable();

}  // namespace

bool TurnRowsWideAvailable() { return HostCpuHasAvx2(); }

void SetTurnRowsWide(bool on) { WideOn = on && TurnRowsWideAvailable(); }

bool TurnRowsWide() { return WideOn; }

void TurnRow32Sse2(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* out) {
  const bool wide = WideOn;
  ForTurnRuns(t, y, x0, x1, [&](const TurnRun& r) {
    u8* o = out + size_t(r.x0 - x0) * 4;
    if (r.black) return (void)memset(o, 0, size_t(r.x1 - r.x0) * 4);
    const TurnSpan sp{src.px, src.pitch / 4, r.a, r.b, t.c, t.sn, r.x1 - r.x0};
    if (wide)
      TurnSpanCopy32Avx2(sp, o);
    else
      TurnSpanCopy32Sse2(sp, o);
  });
}

void TurnBlendRow32Sse2(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* row, u32 alpha,
                        u32 keep) {
  const bool wide = WideOn;
  ForTurnRuns(t, y, x0, x1, [&](const TurnRun& r) {
    u8* o = row + size_t(r.x0 - x0) * 4;
    if (r.black) {
      for (i32 x = r.x0; x < r.x1; ++x, o += 4) {
        u32 b;
        memcpy(&b, o, 4);
        b = BlendPixel32(b, 0, alpha, keep);
        memcpy(o, &b, 4);
      }
      return;
    }
    const TurnSpan sp{src.px, src.pitch / 4, r.a, r.b, t.c, t.sn, r.x1 - r.x0};
    if (wide)
      TurnSpanBlend32Avx2(sp, o, alpha, keep);
    else
      TurnSpanBlend32Sse2(sp, o, alpha, keep);
  });
}

namespace {

// The unwrapped source line a quarter turn reads: moved into the picture
// with a true modulo where it wraps; -1 outside a turn that does not.
i32 QuarterLine(i32 v, i32 n, bool wrap) {
  if (u32(v) < u32(n)) return v;
  if (!wrap) return -1;
  // Most lines are less than a picture away: no division for them.
  if (v < 0 && v + n >= 0) return v + n;
  if (v >= n && v - n < n) return v - n;
  return ((v % n) + n) % n;
}

}  // namespace

bool IsQuarterTurn(const ScreenTurn& t) { return t.c == 0 && (t.sn == 1024 || t.sn == -1024); }

void TurnFourRows(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* const out[4]) {
  const i32 w = t.w, h = t.h, dir = t.sn > 0 ? 1 : -1;
  // A quarter turn reads source column cx - (y - cy) dir for output row y,
  // and source row cy + (x - cx) dir for output column x.
  i32 col[4];
  bool blocks = IsQuarterTurn(t) && TurnRowsUseVector(src);
  for (int i = 0; i < 4 && blocks; ++i) {
    col[i] = QuarterLine(t.cx - (y + i - t.cy) * dir, w, t.wrap);
    blocks = col[i] >= 0 && col[i] == col[0] - i * dir;
  }
  if (!blocks) {
    for (int i = 0; i < 4; ++i) TurnRow(t, src, y + i, x0, x1, out[i] + size_t(x0) * size_t(src.bytes));
    return;
  }
  const i32 colMin = std::min(col[0], col[3]);
  i32 x = x0;
  for (; x + 4 <= x1; x += 4) {
    const i32 v0 = t.cy + (x - t.cx) * dir, v3 = v0 + 3 * dir;
    if (!t.wrap && (std::max(v0, v3) < 0 || std::min(v0, v3) >= h)) {
      for (int i = 0; i < 4; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[i] + size_t(x) * 4), _mm_setzero_si128());
      continue;
    }
    const i32 r0 = QuarterLine(v0, h, t.wrap), r3 = QuarterLine(v3, h, t.wrap);
    if (r0 < 0 || r3 < 0 || r3 - r0 != 3 * dir) {
      // The block wraps or leaves the picture.
      for (int i = 0; i < 4; ++i) TurnRow(t, src, y + i, x, x + 4, out[i] + size_t(x) * 4);
      continue;
    }
    // Four source rows of four pixels, transposed: c[m] holds source column
    // colMin + m from the lowest row down.
    const u8* p = src.px + size_t(std::min(r0, r3)) * src.pitch + size_t(colMin) * 4;
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + src.pitch));
    const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * size_t(src.pitch)));
    const __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * size_t(src.pitch)));
    const __m128i lo01 = _mm_unpacklo_epi32(a0, a1), lo23 = _mm_unpacklo_epi32(a2, a3);
    const __m128i hi01 = _mm_unpackhi_epi32(a0, a1), hi23 = _mm_unpackhi_epi32(a2, a3);
    const __m128i c0 = _mm_unpacklo_epi64(lo01, lo23), c1 = _mm_unpackhi_epi64(lo01, lo23);
    const __m128i c2 = _mm_unpacklo_epi64(hi01, hi23), c3 = _mm_unpackhi_epi64(hi01, hi23);
    // Output row i reads source column col[0] - i dir: the columns from
    // the right for a turn one way, from the left (and the rows upward) for
    // the other. Kept in registers: an indexed pick of them would go through
    // memory.
    auto put = [&](int i, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out[i] + size_t(x) * 4), v); };
    if (dir > 0) {
      put(0, c3);
      put(1, c2);
      put(2, c1);
      put(3, c0);
    } else {
      put(0, _mm_shuffle_epi32(c0, 0x1B));
      put(1, _mm_shuffle_epi32(c1, 0x1B));
      put(2, _mm_shuffle_epi32(c2, 0x1B));
      put(3, _mm_shuffle_epi32(c3, 0x1B));
    }
  }
  if (x < x1)
    for (int i = 0; i < 4; ++i) TurnRow(t, src, y + i, x, x1, out[i] + size_t(x) * 4);
}
