/*
 * Picks, for a row of chip pixels, between the AVX2 code and a plain loop. One flag, set at
 * start-up from what the processor offers, steers that choice. Triangle rows must also have
 * numbers that fit 32-bit lanes, and take their steps from MakeChipSteps.
 */
#include "platform/graphics/chip_spans.h"
#include "platform/host/host_system.h"

#include <cstdlib>

namespace {

bool WideOn = ChipSpansWideAvailable();

}  // namespace

bool ChipSpansWideAvailable() { return HostCpuHasAvx2(); }

void SetChipSpansWide(bool on) { WideOn = on && ChipSpansWideAvailable(); }

bool ChipSpansWide() { return WideOn; }

ChipSteps MakeChipSteps(i64 uq, i64 ur, i64 vq, i64 vr, i64 area) {
  ChipSteps s{uq, ur, vq, vr, area, 0, 0, 0, 0};
  if (area <= 0) return s;
  // The eight remainders may carry up to seven whole texels: with ur 3 and area 5, 24 / 5 carries
  // 4 and leaves 4.
  s.eightUq = 8 * uq + 8 * ur / area, s.eightUr = 8 * ur % area;
  s.eightVq = 8 * vq + 8 * vr / area, s.eightVr = 8 * vr % area;
  return s;
}

void DrawChipSpanPlain(const ChipSpan& s, const ChipSteps& st, const ChipTileTexels& tile, u32 alpha) {
  i64 u = s.u, ur = s.ur, v = s.v, vr = s.vr;
  u32* dst = s.dst;
  for (i64 x = 0; x < s.n; ++x, ++dst) {
    *dst = BlendChipTexel(ChipTexelAt(tile, u, v), *dst, alpha);
    u += st.uq, ur += st.ur;
    // Both remainders start below area, so their sum stays under twice area and one subtraction is
    // enough.
    if (ur >= st.area) ur -= st.area, ++u;
    v += st.vq, vr += st.vr;
    if (vr >= st.area) vr -= st.area, ++v;
  }
}

void DrawChipSpan(const ChipSpan& s, const ChipSteps& st, const ChipTileTexels& tile, u32 alpha) {
  // The lanes hold the coordinates, their steps and remainders in 32 bits,
  // and the texels' indexes in the picture too.
  constexpr i64 kLane = i64(1) << 28, kStep = i64(1) << 16;
  // Keeping area under 2^28 lets StartLanes hold remainders up to 8 * area in signed 32 bits.
  const bool fits = st.area > 0 && st.area < kLane && s.ur >= 0 && s.ur < st.area && s.vr >= 0 && s.vr < st.area &&
                    st.ur >= 0 && st.ur < st.area && st.vr >= 0 && st.vr < st.area && std::llabs(s.u) < kStep &&
                    std::llabs(s.v) < kStep && std::llabs(st.uq) < kStep && std::llabs(st.vq) < kStep &&
                    s.n < kStep && u64(tile.width) * tile.height < u64(kLane);
  if (WideOn && fits)
    DrawChipSpanAvx2(s, st, tile, alpha);
  else
    DrawChipSpanPlain(s, st, tile, alpha);
}

void DrawChipRowOverBlack(u32* dst, const u32* texels, i64 n) {
  if (WideOn) return DrawChipRowOverBlackAvx2(dst, texels, n);
  for (i64 i = 0; i < n; ++i) dst[i] = BlendChipTexel(texels[i], 0, 255);
}

void DrawChipRowBlended(u32* dst, const u32* texels, i64 n, u32 alpha) {
  if (WideOn) return DrawChipRowBlendedAvx2(dst, texels, n, alpha);
  // The two blends round differently: a channel of 255 at texel alpha 128 over black gives 127
  // here, but 128 through BlendChipTexel.
  if (alpha == 255)
    for (i64 i = 0; i < n; ++i) dst[i] = BlendChipTexelWhole(texels[i], dst[i]);
  else
    for (i64 i = 0; i < n; ++i) dst[i] = BlendChipTexel(texels[i], dst[i], alpha);
}
