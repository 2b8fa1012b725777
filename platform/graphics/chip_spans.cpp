#include "platform/graphics/chip_spans.h"

#include <cstdlib>

namespace {

bool WideOn = ChipSpansWideAvailable();

}  // namespace

bool ChipSpansWideAvailable() {
  // May run before the constructors, which is when the check needs this.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

void SetChipSpansWide(bool on) { WideOn = on && ChipSpansWideAvailable(); }

bool ChipSpansWide() { return WideOn; }

void DrawChipSpanPlain(const ChipSpan& s, const ChipTileTexels& tile, u32 alpha) {
  i64 u = s.u, ur = s.ur, v = s.v, vr = s.vr;
  u32* dst = s.dst;
  for (i64 x = 0; x < s.n; ++x, ++dst) {
    *dst = BlendChipTexel(ChipTexelAt(tile, u, v), *dst, alpha);
    u += s.stepUq, ur += s.stepUr;
    if (ur >= s.area) ur -= s.area, ++u;
    v += s.stepVq, vr += s.stepVr;
    if (vr >= s.area) vr -= s.area, ++v;
  }
}

void DrawChipSpan(const ChipSpan& s, const ChipTileTexels& tile, u32 alpha) {
  // The lanes hold the coordinates, their steps and remainders in 32 bits,
  // and the texels' indexes in the picture too.
  constexpr i64 kLane = i64(1) << 28, kStep = i64(1) << 16;
  const bool fits = s.area > 0 && s.area < kLane && s.ur >= 0 && s.ur < s.area && s.vr >= 0 && s.vr < s.area &&
                    s.stepUr >= 0 && s.stepUr < s.area && s.stepVr >= 0 && s.stepVr < s.area &&
                    std::llabs(s.u) < kStep && std::llabs(s.v) < kStep && std::llabs(s.stepUq) < kStep &&
                    std::llabs(s.stepVq) < kStep && s.n < kStep && u64(tile.width) * tile.height < u64(kLane);
  if (WideOn && fits)
    DrawChipSpanAvx2(s, tile, alpha);
  else
    DrawChipSpanPlain(s, tile, alpha);
}

void DrawChipRow(u32* dst, const u32* texels, i64 n) {
  if (WideOn) return DrawChipRowAvx2(dst, texels, n);
  for (i64 i = 0; i < n; ++i) dst[i] = BlendChipTexel(texels[i], dst[i], 255);
}
