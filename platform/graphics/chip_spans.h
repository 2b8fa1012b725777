// The rows of the chip frame drawn on the processor: one row of a textured
// triangle, and a row of a chip laid one-to-one, each blended as the software
// renderer blends. The plain code goes a pixel at a time; where the processor
// has the wider vector unit, eight pixels go at once with the same pixels.
#pragma once
#include "platform/graphics/chip_frame_soft.h"
#include "platform/host/kelt_types.h"

// The steps of a triangle's texels along its rows: a whole texel and a
// remainder over area per pixel (the remainders kept in [0, area)), and the
// same for eight pixels at once.
struct ChipSteps {
  i64 uq, ur, vq, vr;
  i64 area;
  i64 eightUq, eightUr, eightVq, eightVr;
};
ChipSteps MakeChipSteps(i64 uq, i64 ur, i64 vq, i64 vr, i64 area);

// One row of a triangle: n target pixels from dst on, the first one's texel
// (u, v) with its remainders.
struct ChipSpan {
  u32* dst;
  i64 n;
  i64 u, ur, v, vr;
};

// A texel over a target pixel: the texel's alpha times the piece's alpha
// (0-255), the colour weighted by it, the target's by the rest (all in whole
// levels, rounded down). The fourth byte comes out 0.
inline u32 BlendChipTexel(u32 texel, u32 target, u32 alpha) {
  u32 sa = texel >> 24;
  if (alpha != 255) sa = sa * alpha / 255;
  if (sa == 255) return texel & 0x00FFFFFFu;
  u32 sr = (texel >> 16) & 0xFF, sg = (texel >> 8) & 0xFF, sb = texel & 0xFF;
  sr = sr * sa / 255, sg = sg * sa / 255, sb = sb * sa / 255;
  const u32 rest = 255 - sa;
  const u32 r = sr + rest * ((target >> 16) & 0xFF) / 255;
  const u32 g = sg + rest * ((target >> 8) & 0xFF) / 255;
  const u32 b = sb + rest * (target & 0xFF) / 255;
  return r << 16 | g << 8 | b;
}

// A texel over a target pixel as the renderer lays a chip's rectangle at
// full alpha: the texel's alpha weighs both colours in 256ths, each rounded
// down, and the texels of alpha 0 and 255 keep the target or replace it.
inline u32 BlendChipTexelWhole(u32 texel, u32 target) {
  const u32 sa = texel >> 24;
  if (sa == 0) return target & 0x00FFFFFFu;
  if (sa == 255) return texel & 0x00FFFFFFu;
  const u32 rest = 255 - sa;
  u32 out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((((texel >> shift) & 0xFF) * sa >> 8) + (((target >> shift) & 0xFF) * rest >> 8)) << shift;
  return out;
}

// The texel at (u, v) of the tile: transparent black outside the tile or the
// picture.
inline u32 ChipTexelAt(const ChipTileTexels& tile, i64 u, i64 v) {
  if (u < 0 || v < 0 || u >= kChipTileSide || v >= kChipTileSide) return 0;
  const u32 x = tile.left + u32(u), y = tile.top + u32(v);
  if (x >= tile.width || y >= tile.height) return 0;
  return tile.picture[size_t(y) * tile.width + x];
}

// The triangle's row with the piece's alpha (0-255).
void DrawChipSpan(const ChipSpan& span, const ChipSteps& steps, const ChipTileTexels& tile, u32 alpha);
void DrawChipSpanPlain(const ChipSpan& span, const ChipSteps& steps, const ChipTileTexels& tile, u32 alpha);
void DrawChipSpanAvx2(const ChipSpan& span, const ChipSteps& steps, const ChipTileTexels& tile, u32 alpha);
// n texels laid one-to-one over dst as the renderer lays a chip's rectangle:
// at alpha 255 with BlendChipTexelWhole, below it with BlendChipTexel.
void DrawChipRowBlended(u32* dst, const u32* texels, i64 n, u32 alpha);
void DrawChipRowBlendedAvx2(u32* dst, const u32* texels, i64 n, u32 alpha);
// n texels laid one-to-one over black into dst at full alpha.
void DrawChipRowOverBlack(u32* dst, const u32* texels, i64 n);
void DrawChipRowOverBlackAvx2(u32* dst, const u32* texels, i64 n);

// Whether the processor has the wider unit, and whether the chip rows use it
// (on by default where it is there; the tests turn it off to compare).
bool ChipSpansWideAvailable();
void SetChipSpansWide(bool on);
bool ChipSpansWide();
