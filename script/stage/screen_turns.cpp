#include "script/stage/screen_turns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/row_workers.h"
#include "script/stage/screen_rows.h"
#include "script/stage/screen_turns_rows.h"

ScreenTurn MakeScreenTurn(i32 angleDegrees, i32 w, i32 h, bool wrap) {
  const double rad = double(angleDegrees) * 3.14159265358979323846 / 180.0;
  return ScreenTurn{i32(std::cos(rad) * 1024.0), i32(std::sin(rad) * 1024.0), w / 2, h / 2, w, h, wrap};
}

void TurnRow(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* out) {
  if (TurnRowsUseVector(src))
    TurnRow32Sse2(t, src, y, x0, x1, out);
  else
    TurnRowPlain(t, src, y, x0, x1, out);
}

void TurnRowPlain(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* out) {
  const i32 w = t.w, h = t.h, cx = t.cx, cy = t.cy;
  // Source coordinates before the shift, stepped along the row.
  i32 ax = (x0 - cx) * t.c - (y - cy) * t.sn;
  i32 ay = (y - cy) * t.c + (x0 - cx) * t.sn;
  const int bytes = src.bytes;
  for (i32 x = x0; x < x1; ++x, ax += t.c, ay += t.sn, out += bytes) {
    i32 sx = (ax >> 10) + cx, sy = (ay >> 10) + cy;
    if (u32(sx) >= u32(w) || u32(sy) >= u32(h)) [[unlikely]] {
      if (!t.wrap) {
        memset(out, 0, size_t(bytes));
        continue;
      }
      // A true modulo: C's % would leave negative coordinates negative.
      if (sx < 0) sx += w; else if (sx >= w) sx -= w;
      if (sy < 0) sy += h; else if (sy >= h) sy -= h;
      if (u32(sx) >= u32(w)) sx = ((sx % w) + w) % w;
      if (u32(sy) >= u32(h)) sy = ((sy % h) + h) % h;
    }
    const u8* p = src.px + size_t(sy) * src.pitch + size_t(sx) * bytes;
    if (bytes == 4)
      memcpy(out, p, 4);
    else
      memcpy(out, p, size_t(bytes));
  }
}

WaveLines MakeWaveLines(i32 lines, i32 len, i32 amplitude, i32 phase) {
  WaveLines waves;
  waves.from.resize(size_t(lines));
  waves.step.resize(size_t(lines));
  const double k = 4.0 * 3.14159265358979323846 / double(lines);
  for (i32 i = 0; i < lines; ++i) {
    i32 u = i32(std::sin(double(i64(phase) + i) * k) * double(amplitude));
    u %= len;
    const i32 a = std::max(0, u), b = std::min(len, len + u);
    waves.from[size_t(i)] = a;
    waves.step[size_t(i)] = i32((i64(b - a) << 16) / len);
  }
  return waves;
}

void WaveRow(const WaveLines& waves, i32 y, const u8* in, u8* out, i32 w, int bytes) {
  const i32 a = waves.from[size_t(y)], st = waves.step[size_t(y)];
  if (bytes == 4 && w < 32768) {
    // x * st stays below 2^31, so the vector code steps it in 32 bits.
    if (TurnRowsWide())
      StretchRow32Avx2(in + size_t(a) * 4, out, w, st);
    else
      StretchRow32Sse2(in + size_t(a) * 4, out, w, st);
    return;
  }
  for (i32 x = 0; x < w; ++x)
    memcpy(out + size_t(x) * bytes, in + size_t(a + ((i64(x) * st) >> 16)) * bytes, size_t(bytes));
}

namespace {

// The turns go along whole rows: the source a row reads then comes as long
// runs that the processor fetches ahead, where square tiles read short
// pieces of many rows and wait on memory. The blur's eight turns share
// strips of a few rows, whose sources stay in the cache from turn to turn.
constexpr i32 kBlurStrip = 8;

}  // namespace

bool TurnTapFits(const ScreenTurn& t) {
  if (t.w <= 0 || t.h <= 0) return false;
  i64 loX = INT64_MAX, hiX = INT64_MIN, loY = INT64_MAX, hiY = INT64_MIN;
  // A turn is linear in x and y: its coordinates are extreme at the corners.
  for (const i64 x : {i64(0), (i64(t.w) + 7) / 8 * 8 - 1})
    for (const i64 y : {i64(0), i64(t.h) - 1}) {
      const i64 sx = ((x - t.cx) * t.c - (y - t.cy) * t.sn) >> 10, sy = ((y - t.cy) * t.c + (x - t.cx) * t.sn) >> 10;
      loX = std::min(loX, sx + t.cx);
      hiX = std::max(hiX, sx + t.cx);
      loY = std::min(loY, sy + t.cy);
      hiY = std::max(hiY, sy + t.cy);
    }
  return loX >= -i64(t.w) && hiX < 2 * i64(t.w) && loY >= -i64(t.h) && hiY < 2 * i64(t.h);
}

bool TurnBlurScreen(int dst, int src, int work, const i32* angles, int count, u32 alpha) {
  SlotPixels px[3];
  if (dst == src || dst == work || src == work || count <= 0 || !LockSameSize({dst, src, work}, px)) return false;
  const SlotPixels &d = px[0], &s = px[1], &k = px[2];
  const i32 w = d.width, h = d.height;
  std::vector<ScreenTurn> turns;
  for (int i = 0; i < count; ++i) turns.push_back(MakeScreenTurn(angles[i], w, h, true));
  const RowBlend blend(d.bytes);
  // The vector code turns and blends in one step; the work picture's row
  // still gets the last turn.
  const bool fused = blend.vector && alpha > 0 && alpha < 256 && TurnRowsUseVector(s);
  const u32 keep = blend.channels.mask[0] | blend.channels.mask[1] | blend.channels.mask[2];
  if (fused && TurnRowsWide() &&
      std::all_of(turns.begin(), turns.end(), [](const ScreenTurn& t) { return TurnTapFits(t); })) {
    // Every pixel read and written once for each eight turns, instead of
    // once for each turn.
    std::vector<TurnTaps> taps;
    for (size_t i = 0; i < turns.size(); i += 8) {
      TurnTaps tp{s.px, s.pitch / 4, w, h, i32(std::min<size_t>(8, turns.size() - i)), alpha, keep, {}};
      std::copy_n(turns.begin() + i32(i), tp.count, tp.turns);
      taps.push_back(tp);
    }
    ForRowBands(h, [&](i32 first, i32 end) {
      for (i32 y = first; y < end; ++y)
        for (const TurnTaps& tp : taps) TurnTapsRow32Avx2(tp, y, 0, w, PixelRow(d, y), PixelRow(k, y));
    });
    return true;
  }
  ForRowBands(h, [&](i32 first, i32 end) {
    // Strip by strip, every turn in order: each pixel still sees the turns
    // in order.
    for (i32 ty = first; ty < end; ty += kBlurStrip) {
      const i32 yEnd = std::min(ty + kBlurStrip, end);
      for (size_t i = 0; i < turns.size(); ++i)
        for (i32 y = ty; y < yEnd; ++y) {
          u8* out = PixelRow(d, y);
          if (fused && i + 1 < turns.size()) {
            TurnBlendRow32Sse2(turns[i], s, y, 0, w, out, alpha, keep);
            continue;
          }
          u8* turned = PixelRow(k, y);
          TurnRow(turns[i], s, y, 0, w, turned);
          blend(out, out, turned, w, alpha);
        }
    }
  });
  return true;
}

bool TurnPairScreen(int dst, int workA, int workB, int a, int b, i32 angleA, i32 angleB, bool wrap, u32 alpha,
                    i32 amplitude, i32 phase) {
  SlotPixels px[5];
  const int slots[5] = {dst, workA, workB, a, b};
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 5; ++j)
      if (slots[i] == slots[j]) return false;
  if (!LockSameSize(slots, px)) return false;
  const SlotPixels &d = px[0], &ka = px[1], &kb = px[2], &pa = px[3], &pb = px[4];
  const i32 w = d.width, h = d.height;
  const ScreenTurn ta = MakeScreenTurn(angleA, w, h, wrap), tb = MakeScreenTurn(angleB, w, h, wrap);
  const WaveLines waves = wrap ? MakeWaveLines(h, w, amplitude, phase) : WaveLines{};
  const RowBlend blend(d.bytes);
  // A quarter turn reads down the source's columns, four rows together (see
  // TurnFourRows); other turns go row by row.
  const i32 strip = IsQuarterTurn(ta) || IsQuarterTurn(tb) ? 4 : 1;
  ForRowBands(h, [&](i32 first, i32 end) {
    for (i32 ty = first; ty < end; ty += strip) {
      const i32 yEnd = std::min(ty + strip, end);
      if (yEnd - ty == 4) {
        u8* const outA[4] = {PixelRow(ka, ty), PixelRow(ka, ty + 1), PixelRow(ka, ty + 2), PixelRow(ka, ty + 3)};
        u8* const outB[4] = {PixelRow(kb, ty), PixelRow(kb, ty + 1), PixelRow(kb, ty + 2), PixelRow(kb, ty + 3)};
        TurnFourRows(ta, pa, ty, 0, w, outA);
        TurnFourRows(tb, pb, ty, 0, w, outB);
      } else {
        for (i32 y = ty; y < yEnd; ++y) {
          TurnRow(ta, pa, y, 0, w, PixelRow(ka, y));
          TurnRow(tb, pb, y, 0, w, PixelRow(kb, y));
        }
      }
      // The blend and the wave while the strip's rows are in the cache.
      for (i32 y = ty; y < yEnd; ++y) {
        u8 *rowA = PixelRow(ka, y), *rowB = PixelRow(kb, y);
        if (wrap) {
          blend(rowA, rowA, rowB, w, alpha);
          WaveRow(waves, y, rowA, PixelRow(d, y), w, d.bytes);
        } else {
          blend(PixelRow(d, y), rowA, rowB, w, alpha);
        }
      }
    }
  });
  return true;
}

bool BlendWaveScreen(int dst, int work, int base, int over, u32 alpha, int direction, i32 amplitude, i32 phase) {
  SlotPixels px[4];
  const int slots[4] = {dst, work, base, over};
  if (dst == work || work == base || work == over || dst == base || dst == over || !LockSameSize(slots, px))
    return false;
  const SlotPixels &d = px[0], &k = px[1], &pb = px[2], &po = px[3];
  const i32 w = d.width, h = d.height;
  const RowBlend blend(d.bytes);
  if (direction != 0) {
    // A column wave reads every row of the mix, so the mix is made first.
    ForRowBands(h, [&](i32 first, i32 end) {
      for (i32 y = first; y < end; ++y) blend(PixelRow(k, y), PixelRow(pb, y), PixelRow(po, y), w, alpha);
    });
    WaveScreenEffect(dst, work, direction, amplitude, phase);
    return true;
  }
  const WaveLines waves = MakeWaveLines(h, w, amplitude, phase);
  ForRowBands(h, [&](i32 first, i32 end) {
    for (i32 y = first; y < end; ++y) {
      blend(PixelRow(k, y), PixelRow(pb, y), PixelRow(po, y), w, alpha);
      WaveRow(waves, y, PixelRow(k, y), PixelRow(d, y), w, d.bytes);
    }
  });
  return true;
}
