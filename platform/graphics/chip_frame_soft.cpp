#include "platform/graphics/chip_frame_soft.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "platform/graphics/chip_spans.h"
#include "platform/graphics/slot_table.h"
#include "platform/host/host_surface.h"

namespace {

constexpr i32 kFrameW = 1280, kFrameH = 720;

// Corners in doubled pixels: whole pixels are even, pixel centres odd.
struct Point2 {
  i64 x, y;
};

i64 Cross(const Point2& a, const Point2& b, i64 cx, i64 cy) {
  return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// The top-left fill rule: a pixel centre on a top or left edge belongs to the
// triangle, one on any other edge to its neighbour, so that the pieces of a
// square cover each pixel once.
bool TopLeftEdge(const Point2& a, const Point2& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

i64 FloorDiv(i64 n, i64 d) {  // d > 0
  i64 q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}

// A chip can be drawn here when its picture is kept and no tile texture of it
// is missing or lost (those show what the renderer has, or nothing).
bool DrawableHere(const Chip* chip) {
  if (!chip || !chip->tiles) return true;  // draws nothing either way
  if (chip->status != kChipOk || !chip->pixels) return false;
  for (u32 i = 0; i < chip->tileCount; ++i)
    if (!chip->tiles[i] || HostTextureIsLost(chip->tiles[i])) return false;
  return true;
}

// The shatter's squares (64 pixels a side) over the frame.
constexpr i32 kSquare = kChipTileSide / 4;
constexpr i32 kSquareColumns = (kFrameW + kSquare - 1) / kSquare, kSquareRows = (kFrameH + kSquare - 1) / kSquare;
using CoveredSquares = bool[kSquareRows][kSquareColumns];

// The squares of an opaque old picture whose two pieces still rest in place
// at full alpha, inside the picture and the frame: their texels replace
// whatever is under them, so nothing need be drawn there first.
void FindCoveredSquares(const Chip* from, const std::vector<HostVertex>& pieces, CoveredSquares covered) {
  memset(covered, 0, sizeof(CoveredSquares));
  if (!from->opaque) return;
  for (u32 r = 0; r < from->rows; ++r)
    for (u32 c = 0; c < from->columns; ++c)
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          const i32 x0 = i32(c) * kChipTileSide + kSquare * j, y0 = i32(r) * kChipTileSide + kSquare * i;
          if (x0 + kSquare > kFrameW || y0 + kSquare > kFrameH || u32(x0 + kSquare) > from->width ||
              u32(y0 + kSquare) > from->height)
            continue;
          // The six corners as BuildShatterTile lays them out: A, then B.
          const HostVertex* v = &pieces[(size_t(r) * from->columns + c) * kShatterVerticesPerTile + (i * 4 + j) * 6];
          const i32 restX[6] = {0, 1, 0, 1, 1, 0}, restY[6] = {0, 0, 1, 0, 1, 1};
          bool rest = true;
          for (int k = 0; k < 6 && rest; ++k)
            rest = v[k].alpha == 1.0f && v[k].x == float(x0 + kSquare * restX[k]) - 0.5f &&
                   v[k].y == float(y0 + kSquare * restY[k]) - 0.5f;
          covered[y0 / kSquare][x0 / kSquare] = rest;
        }
}

// Black, and DrawChip of the new picture at (0, 0) with alpha 1 (every tile
// one-to-one over it), except on the covered squares; rows rowFrom to rowTo.
void DrawChipSoft(const ChipCanvas& canvas, const Chip* chip, const CoveredSquares covered, i32 rowFrom, i32 rowTo) {
  const u32 w = chip && chip->tiles ? std::min<u32>(chip->width, u32(canvas.width)) : 0;
  const u32 h = chip && chip->tiles ? std::min<u32>(chip->height, u32(canvas.height)) : 0;
  for (i32 y = std::max(rowFrom, 0); y < std::min(rowTo, canvas.height); ++y) {
    u32* row = canvas.pixels + size_t(y) * canvas.pitch;
    for (i32 j = 0; j < kSquareColumns;) {
      if (covered[y / kSquare][j]) {
        ++j;
        continue;
      }
      // A run of squares left open.
      const i32 x0 = j * kSquare;
      while (j < kSquareColumns && !covered[y / kSquare][j]) ++j;
      const i32 x1 = std::min(j * kSquare, canvas.width);
      i32 black = x0;
      if (u32(y) < h && u32(x0) < w) {
        black = i32(std::min<u32>(u32(x1), w));
        DrawChipRowOverBlack(row + x0, chip->pixels + size_t(y) * chip->width + x0, black - x0);
      }
      memset(row + black, 0, size_t(x1 - black) * 4);
    }
  }
}

// A chip's picture laid one-to-one with its top-left at (x, y), its texels
// over the canvas at alpha (0-255).
void DrawChipOneToOneSoft(const ChipCanvas& canvas, const Chip* chip, i64 x, i64 y, u32 alpha) {
  const i64 left = std::max<i64>(x, 0), right = std::min<i64>(x + chip->width, canvas.width);
  const i64 top = std::max<i64>(y, 0), bottom = std::min<i64>(y + chip->height, canvas.height);
  if (left >= right) return;
  for (i64 py = top; py < bottom; ++py)
    DrawChipRowBlended(canvas.pixels + size_t(py) * canvas.pitch + left,
                       chip->pixels + size_t(py - y) * chip->width + size_t(left - x), right - left, alpha);
}

// Where a target column (or row) of a stretch takes its texels, as the
// renderer's filter takes them: the pixel centres stepped in 16.16 texels,
// the two texels about each and the far one's weight in 128ths, the ends
// held at the first and last texel.
struct StretchTap {
  i32 near, far;
  u32 weight;
};

void MakeStretchTaps(i32 texels, i32 pixels, std::vector<StretchTap>* taps) {
  taps->resize(size_t(pixels));
  const i64 step = (i64(texels) << 16) / pixels;
  for (i32 i = 0; i < pixels; ++i) {
    const i64 at = step * i + (step + 1) / 2 - 0x8000;
    StretchTap& t = (*taps)[size_t(i)];
    if (at <= 0) {
      t = StretchTap{0, 0, 0};
    } else if (at >= i64(texels - 1) << 16) {
      t = StretchTap{texels - 1, texels - 1, 0};
    } else {
      t = StretchTap{i32(at >> 16), i32(at >> 16) + 1, u32((at & 0xFFFF) >> 9)};
    }
  }
}

// Four texels about a pixel, the right ones weighing wx and the lower ones
// wy (in 128ths), each channel rounded down once.
u32 MixTexels(u32 topLeft, u32 topRight, u32 bottomLeft, u32 bottomRight, u32 wx, u32 wy) {
  const u32 w[4] = {(128 - wx) * (128 - wy), wx * (128 - wy), (128 - wx) * wy, wx * wy};
  u32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const u32 sum = ((topLeft >> shift) & 0xFF) * w[0] + ((topRight >> shift) & 0xFF) * w[1] +
                    ((bottomLeft >> shift) & 0xFF) * w[2] + ((bottomRight >> shift) & 0xFF) * w[3];
    out |= (sum >> 14) << shift;
  }
  return out;
}

// The first tile of a chip stretched over the frame and filtered: made once
// and kept with the chip. Texels beyond the picture are transparent black,
// so only the corner the picture reaches is worked out. False without the
// memory for it.
bool StretchChip(Chip* chip) {
  if (chip->stretched) return true;
  chip->stretched = new (std::nothrow) u32[size_t(kFrameW) * kFrameH]();
  if (!chip->stretched) return false;
  const i32 pw = i32(std::min<u32>(chip->width, kChipTileSide)), ph = i32(std::min<u32>(chip->height, kChipTileSide));
  std::vector<StretchTap> columns, rows;
  MakeStretchTaps(kChipTileSide, kFrameW, &columns);
  MakeStretchTaps(kChipTileSide, kFrameH, &rows);
  const auto texel = [&](i32 u, i32 v) { return u < pw && v < ph ? chip->pixels[size_t(v) * chip->width + u] : 0u; };
  i32 right = 0, bottom = 0;
  while (right < kFrameW && columns[size_t(right)].near < pw) ++right;
  while (bottom < kFrameH && rows[size_t(bottom)].near < ph) ++bottom;
  for (i32 y = 0; y < bottom; ++y) {
    const StretchTap& ty = rows[size_t(y)];
    u32* row = chip->stretched + size_t(y) * kFrameW;
    for (i32 x = 0; x < right; ++x) {
      const StretchTap& tx = columns[size_t(x)];
      row[x] = MixTexels(texel(tx.near, ty.near), texel(tx.far, ty.near), texel(tx.near, ty.far),
                         texel(tx.far, ty.far), tx.weight, ty.weight);
    }
  }
  chip->stretchedRight = right, chip->stretchedBottom = bottom;
  return true;
}

void DrawChipStretchedSoft(const ChipCanvas& canvas, const Chip* chip, u32 alpha) {
  const i32 right = std::min(chip->stretchedRight, canvas.width);
  const i32 bottom = std::min(chip->stretchedBottom, canvas.height);
  for (i32 y = 0; y < bottom; ++y)
    DrawChipRowBlended(canvas.pixels + size_t(y) * canvas.pitch, chip->stretched + size_t(y) * kFrameW, right, alpha);
}

// The yes/no box over the canvas, as DrawYesNoChips draws it; 0 when one of
// its pictures can only be drawn by the renderer (nothing drawn then).
int DrawYesNoBoxSoft(const ChipCanvas& canvas, ChipManager* m, bool check) {
  ChipBoxPart parts[kChipBoxParts];
  float alpha = 1.0f;
  if (!YesNoChipParts(m, parts, &alpha)) return 1;
  for (const ChipBoxPart& p : parts) {
    if (!DrawableHere(p.chip)) return 0;
    if (p.fullScreen && p.chip && p.chip->tiles && !StretchChip(p.chip)) return 0;
  }
  if (check) return 1;
  const u32 a = HostVertexAlphaByte(alpha);
  for (const ChipBoxPart& p : parts) {
    if (!p.chip || !p.chip->tiles) continue;
    if (!p.fullScreen)
      DrawChipOneToOneSoft(canvas, p.chip, p.x, p.y, a);
    else if (StretchChip(p.chip))
      DrawChipStretchedSoft(canvas, p.chip, a);
  }
  return 1;
}

}  // namespace

void DrawChipTriangleSoft(const ChipCanvas& canvas, const ChipTileTexels& tile, const HostVertex corners[3],
                          i32 rowFrom, i32 rowTo) {
  // The renderer's own hand-over: the half-pixel shift, then whole pixels by
  // truncation; texels through the 0-1 coordinates of a 256-texel tile.
  constexpr float kInvSide = 1.0f / float(kChipTileSide);
  Point2 d[3], s[3];
  for (int k = 0; k < 3; ++k) {
    d[k] = {i64(i32(corners[k].x + 0.5f)) * 2, i64(i32(corners[k].y + 0.5f)) * 2};
    s[k] = {i64(i32(corners[k].u * kInvSide * float(kChipTileSide))),
            i64(i32(corners[k].v * kInvSide * float(kChipTileSide)))};
  }
  const u32 alpha = HostVertexAlphaByte(corners[0].alpha);
  i64 area = Cross(d[0], d[1], d[2].x, d[2].y);
  if (area == 0) return;

  // The bounding box in whole pixels, clipped to the canvas.
  const i64 minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
  const i64 minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
  i64 left = minX / 2, top = minY / 2, right = left + (maxX - minX) / 2, bottom = top + (maxY - minY) / 2;
  left = std::max<i64>(left, 0), top = std::max<i64>(top, std::max(rowFrom, 0));
  right = std::min<i64>(right, canvas.width), bottom = std::min<i64>(bottom, std::min(rowTo, canvas.height));
  if (left >= right || top >= bottom) return;

  // Texel coordinates reach their largest value only at the far corner: the
  // largest is taken one texel in, so that a piece never reads past its square.
  {
    const i64 maxU = std::max({s[0].x, s[1].x, s[2].x}), minU = std::min({s[0].x, s[1].x, s[2].x});
    const i64 maxV = std::max({s[0].y, s[1].y, s[2].y}), minV = std::min({s[0].y, s[1].y, s[2].y});
    for (Point2& p : s) {
      if (maxU > minU && p.x == maxU) --p.x;
      if (maxV > minV && p.y == maxV) --p.y;
    }
  }

  const bool clockwise = area > 0;
  const i64 sign = clockwise ? 1 : -1;
  area = area < 0 ? -area : area;
  // Edge values at the first pixel centre and their steps per pixel.
  const i64 cx = left * 2 + 1, cy = top * 2 + 1;
  i64 row[3] = {sign * Cross(d[1], d[2], cx, cy), sign * Cross(d[2], d[0], cx, cy), sign * Cross(d[0], d[1], cx, cy)};
  const i64 stepX[3] = {sign * 2 * (d[1].y - d[2].y), sign * 2 * (d[2].y - d[0].y), sign * 2 * (d[0].y - d[1].y)};
  const i64 stepY[3] = {sign * 2 * (d[2].x - d[1].x), sign * 2 * (d[0].x - d[2].x), sign * 2 * (d[1].x - d[0].x)};
  // A pixel is inside when every edge value reaches need (1 on the edges the
  // fill rule gives away).
  const i64 need[3] = {TopLeftEdge(d[1], d[2], clockwise) ? 0 : 1, TopLeftEdge(d[2], d[0], clockwise) ? 0 : 1,
                       TopLeftEdge(d[0], d[1], clockwise) ? 0 : 1};
  // Texels: (w0 * s0 + w1 * s1 + w2 * s2) / area, rounded down; numerators and
  // their steps along a row.
  const i64 au = s[0].x - s[2].x, bu = s[1].x - s[2].x, cu = s[2].x * area;
  const i64 av = s[0].y - s[2].y, bv = s[1].y - s[2].y, cv = s[2].y * area;
  const i64 stepU = stepX[0] * au + stepX[1] * bu, stepV = stepX[0] * av + stepX[1] * bv;
  const i64 stepUq = FloorDiv(stepU, area), stepUr = stepU - stepUq * area;
  const i64 stepVq = FloorDiv(stepV, area), stepVr = stepV - stepVq * area;
  const ChipSteps steps = MakeChipSteps(stepUq, stepUr, stepVq, stepVr, area);

  const i64 width = right - left;
  for (i64 y = top; y < bottom; ++y) {
    // The run of inside pixels on this row, from the three edges.
    i64 from = 0, to = width - 1;
    for (int e = 0; e < 3; ++e) {
      if (stepX[e] > 0) {
        from = std::max(from, -FloorDiv(row[e] - need[e], stepX[e]));
      } else if (stepX[e] < 0) {
        to = std::min(to, FloorDiv(row[e] - need[e], -stepX[e]));
      } else if (row[e] < need[e]) {
        to = -1;
      }
    }
    if (from <= to) {
      const i64 w0 = row[0] + from * stepX[0], w1 = row[1] + from * stepX[1];
      const i64 nu = w0 * au + w1 * bu + cu, nv = w0 * av + w1 * bv + cv;
      const i64 u = nu / area, v = nv / area;
      const ChipSpan span{canvas.pixels + size_t(y) * canvas.pitch + size_t(left + from), to - from + 1, u,
                          nu - u * area, v, nv - v * area};
      DrawChipSpan(span, steps, tile, alpha);
    }
    for (int e = 0; e < 3; ++e) row[e] += stepY[e];
  }
}

int ChipYesNoBoxLoaded(const ChipManager* m) {
  // DrawYesNoChips draws (or frees) only with both buttons loaded.
  return m && m->slots[kChipSlotYesNoYes] && m->slots[kChipSlotYesNoNo] ? 1 : 0;
}

int DrawChipFrameSoft(ChipManager* m, HostSurface* out) {
  if (!m || !out) return 0;
  const bool box = ChipYesNoBoxLoaded(m) != 0;
  const ChipCanvas canvas{reinterpret_cast<u32*>(out->pixels), kFrameW, kFrameH, size_t(out->pitch) / 4};
  if (box && !DrawYesNoBoxSoft(canvas, m, true)) return 0;
  if (!DrawChipPiecesSoft(m, out)) return 0;
  if (box) DrawYesNoBoxSoft(canvas, m, false);
  return 1;
}

int DrawChipPiecesSoft(ChipManager* m, HostSurface* out) {
  if (!m || !out || !out->pixels || out->bitsPerPixel != 32 || out->width < kFrameW || out->height < kFrameH)
    return 0;
  HostRendererInfo info;
  if (!HostRendererGetInfo(&info) || strcmp(info.name, "software") != 0) return 0;
  const Chip* to = m->slots[kChipSlotTransitionTo];
  const Chip* from = m->slots[kChipSlotTransitionFrom];
  const bool shatter =
      m->transition.active && m->transition.current < m->transition.end && m->effectId == kChipEffectShatter;
  if (!DrawableHere(to) || (shatter && !DrawableHere(from))) return 0;

  const ChipCanvas canvas{reinterpret_cast<u32*>(out->pixels), kFrameW, kFrameH, size_t(out->pitch) / 4};
  HostMarkSurfaceWritten(out, Rect{0, 0, kFrameW, kFrameH});
  CoveredSquares covered;
  if (!shatter || !from || !from->tiles) {
    memset(covered, 0, sizeof covered);
    DrawChipSoft(canvas, to, covered, 0, kFrameH);
    return 1;
  }
  const float progress = float(GetCounterProgress(&m->transition));
  const size_t count = size_t(from->tileCount) * kShatterVerticesPerTile;
  std::vector<HostVertex> pieces(count);
  for (u32 r = 0; r < from->rows; ++r)
    for (u32 c = 0; c < from->columns; ++c)
      BuildShatterTile(from, c, r, progress, &pieces[(size_t(r) * from->columns + c) * kShatterVerticesPerTile]);
  FindCoveredSquares(from, pieces, covered);
  // The frame goes in bands of rows, each drawn whole (the new picture, then
  // every piece reaching it, in the pieces' order) while it is still in the
  // processor's cache, rather than piece after piece over the whole frame.
  struct Rows {
    i32 top, bottom;
  };
  std::vector<Rows> rows(count / 3);
  for (size_t k = 0; k < count; k += 3) {
    i32 top = INT32_MAX, bottom = INT32_MIN;
    for (size_t v = k; v < k + 3; ++v) {
      const i32 y = i32(pieces[v].y + 0.5f);  // as the triangle's rows are found
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    rows[k / 3] = Rows{top, bottom};
  }
  constexpr i32 kBand = 16;
  for (i32 band = 0; band < kFrameH; band += kBand) {
    const i32 bandEnd = std::min(band + kBand, kFrameH);
    DrawChipSoft(canvas, to, covered, band, bandEnd);
    for (u32 r = 0; r < from->rows; ++r) {
      for (u32 c = 0; c < from->columns; ++c) {
        const ChipTileTexels tile{from->pixels,      from->width,       from->height,
                                  c * kChipTileSide, r * kChipTileSide, from->opaque};
        const size_t first = (size_t(r) * from->columns + c) * kShatterVerticesPerTile;
        for (size_t k = first; k < first + kShatterVerticesPerTile; k += 3)
          if (rows[k / 3].top < bandEnd && rows[k / 3].bottom > band)
            DrawChipTriangleSoft(canvas, tile, &pieces[k], band, bandEnd);
      }
    }
  }
  return 1;
}
