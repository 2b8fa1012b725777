// The frame's particles onto the screen image, each through its own alpha
// (weather_mask.cpp): only where its mask holds something, band by band down
// the screen, the bands shared with the row workers.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/alpha_spans.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/row_workers.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "script/stage/stage_waits.h"
#include "script/stage/weather.h"
#include "script/stage/weather_internal.h"
#include "script/vm/script_variables.h"

u32 WeatherWorkPlaneCode = 0;

namespace {

// The mask addresses the picture's pixels, and the work plane must hold it
// whole: a picture, mask or cell that does not fit is not drawn.
bool ParticleFits(const ParticleLook& look) {
  const MaskBuffer& mask = *look.mask;
  const AlignedBuffer& work = *look.work;
  if (!mask.plane || !work.data) return false;
  if (work.bytes < size_t(mask.width) * mask.height) return false;
  if (look.cell.x < 0 || look.cell.y < 0 || look.size.x < 0 || look.size.y < 0 ||
      i64(look.cell.x) + look.size.x > i64(mask.width) || i64(look.cell.y) + look.size.y > i64(mask.height))
    return false;
  int pw = 0, ph = 0;
  return GetSlotSize(look.slot, &pw, &ph) && u32(pw) == mask.width;
}

// How the frame's particles are blended: not at all while variable 987 is 2
// with no transition running; dimmed by factor / 256 through the mask alone
// while a transition runs and variable 987 is non-zero.
struct FrameFade {
  bool hidden;
  bool dimmed;
  u32 factor;
};

FrameFade TheFrameFade() {
  const i32 v987 = GetScriptVarSigned(kVarWeatherEnd);
  if (!TransitionState.on || v987 == 0) return FrameFade{v987 == 2, false, 256};
  u32 f = u32(std::trunc(255.0 * WeatherTransitionFraction()));
  if (v987 == 2) f = 255 - f;
  return FrameFade{false, true, f};
}

u32 BlendFlags(const ParticleLook& look, const FrameFade& fade) {
  return (fade.dimmed ? kAlphaBlitMask : look.flags) | kAlphaBlitSkipClear;
}

// A particle that fits (or rows of its cell) at screen point at, its alpha
// built whole in its picture's work plane and blended from there.
void DrawThroughWorkPlane(Point at, const ParticleLook& look, int layer, const FrameFade& fade) {
  const MaskBuffer& mask = *look.mask;
  const AlignedBuffer& work = *look.work;
  const size_t maskBytes = size_t(mask.width) * mask.height;
  Point size = look.size, cell = look.cell, pos{0, 0};
  const u8* rows = nullptr;
  i32 bw = 0, bh = 0, stride = 0;
  int screen = 0;
  ParticleFilter(at, &rows, &bw, &bh, &stride, &pos, &screen);
  if (!BlitThroughBitMask(&size, &cell, &pos, rows, bw, bh, stride, work.data, mask.plane, mask.width, layer, screen))
    return;
  const Point dst{at.x + (cell.x - look.cell.x), at.y + (cell.y - look.cell.y)};
  const BlitSize bs{size.x, size.y};
  if (!fade.dimmed) {
    AlphaBlitBounded(&bs, &cell, kSlotScreenImage, kSlotScreenImage, look.slot, &dst, &dst, 0, work.data, maskBytes,
                     BlendFlags(look, fade));
    return;
  }
  const Rect cellRect{cell.x, cell.y, cell.x + size.x, cell.y + size.y};
  PlaneRegion region;
  DimPlaneRect(&cellRect, &region, u16(fade.factor), work.data, mask.width, mask.height);
  AlphaBlitBounded(&bs, &cell, kSlotScreenImage, kSlotScreenImage, look.slot, &dst, &dst, 0, work.data, maskBytes,
                   BlendFlags(look, fade));
  RestorePlaneRect(&region);
}

// Heavy rain lays 210 cells of 259 rows over the screen, covering it many
// times: drawn particle by particle, each pass sweeps the whole screen image
// through the cache. So the particles are drawn band by band down the
// screen, each band every particle crossing it in the frame's order. A pixel
// lies in one band and so still meets its particles in that order, and every
// step of a particle's drawing depends on its pixel's position alone, so the
// pixels are those of whole particles drawn one after another.
constexpr i32 kBandRows = 64;

// Columns [begin, end) of a row.
struct ColumnSpan {
  i32 begin;
  i32 end;
};

// Per row of a mask, the runs of non-zero bytes: a rain streak's cell is
// clear but for a few pixels of each row, and only those are worth a look.
struct MaskRuns {
  const u8* plane = nullptr;
  u32 width = 0;
  u32 height = 0;
  std::vector<u32> first;  // index of each row's first run; height + 1 entries
  std::vector<ColumnSpan> runs;
};

// Made again every frame, as masks may change in place (a picture loaded
// anew); a scan sixteen bytes at a time, each run's edges found by bit.
void BuildMaskRuns(const MaskBuffer& m, MaskRuns* r) {
  r->plane = m.plane;
  r->width = m.width;
  r->height = m.height;
  r->first.resize(size_t(m.height) + 1);
  r->runs.clear();
  const i32 w = i32(m.width);
  const __m128i zero = _mm_setzero_si128();
  for (u32 y = 0; y < m.height; ++y) {
    r->first[y] = u32(r->runs.size());
    const u8* row = m.plane + size_t(y) * m.width;
    bool open = false;
    i32 start = 0;
    auto edges = [&](u32 bits, i32 x) {
      while (bits) {
        const i32 at = x + __builtin_ctz(bits);
        bits &= bits - 1;
        if (!open)
          start = at;
        else
          r->runs.push_back(ColumnSpan{start, at});
        open = !open;
      }
    };
    i32 x = 0;
    for (; x + 16 <= w; x += 16) {
      const u32 set =
          ~u32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), zero))) &
          0xFFFFu;
      edges((set ^ ((set << 1) | (open ? 1u : 0u))) & 0xFFFFu, x);
    }
    for (; x < w; ++x)
      if ((row[x] != 0) != open) edges(1, x);
    if (open) r->runs.push_back(ColumnSpan{start, w});
  }
  r->first[m.height] = u32(r->runs.size());
}

// One particle ready for the bands: its alpha, where its clipped cell lands,
// the rows and columns of that cell the blend keeps, its mask's runs and
// the picture it is blended from.
struct PreparedParticle {
  ParticleAlpha alpha;
  Point dst;
  i32 rowFrom, rowTo;
  i32 colFrom, colTo;
  const MaskRuns* runs;
  const AlphaSpanTarget* target;  // locked for the frame
};

// What one frame's drawing holds: kept between frames so that nothing is
// allocated once the weather runs.
struct FrameParticles {
  std::vector<PreparedParticle> particles;  // the first count are this frame's
  size_t count = 0;
  MaskRuns runs[kWeatherLayers];
  int runCount = 0;
  AlphaSpanTarget targets[kWeatherLayers];
  int targetSlots[kWeatherLayers];
  u32 targetFlags[kWeatherLayers];
  bool targetReady[kWeatherLayers];
  int targetCount = 0;
  FrameFade fade{};

  const AlphaSpanTarget* Target(int slot, u32 flags) {
    for (int i = 0; i < targetCount; ++i)
      if (targetSlots[i] == slot && targetFlags[i] == flags) return targetReady[i] ? &targets[i] : nullptr;
    // A frame draws from one picture per layer at most.
    if (targetCount == kWeatherLayers) return nullptr;
    const int i = targetCount++;
    targetSlots[i] = slot;
    targetFlags[i] = flags;
    targetReady[i] = BeginAlphaSpans(kSlotScreenImage, slot, flags, &targets[i]) != 0;
    return targetReady[i] ? &targets[i] : nullptr;
  }
  const MaskRuns* Runs(const MaskBuffer& m) {
    for (int i = 0; i < runCount; ++i)
      if (runs[i].plane == m.plane && runs[i].width == m.width && runs[i].height == m.height) return &runs[i];
    if (runCount == kWeatherLayers) return nullptr;
    BuildMaskRuns(m, &runs[runCount]);
    return &runs[runCount++];
  }
  void EndFrame() {
    for (int i = 0; i < targetCount; ++i)
      if (targetReady[i]) EndAlphaSpans(&targets[i]);
    targetCount = 0;
    for (int i = 0; i < runCount; ++i) runs[i].plane = nullptr;
    runCount = 0;
  }
};

FrameParticles Frame;

// The particle's clipping, its covers and the part AlphaBlit would keep.
bool PrepareParticle(const WeatherDraw& d, i32 screenHeight, u32 now, PreparedParticle* p) {
  if (!ParticleFits(d.look)) return false;
  // Rows above or below the screen image are never blended.
  ParticleLook look = d.look;
  Point at = d.at;
  const i64 from = std::max<i64>(0, at.y), to = std::min<i64>(screenHeight, i64(at.y) + look.size.y);
  if (from >= to) return false;
  look.cell.y += i32(from - at.y);
  look.size.y = i32(to - from);
  at.y = i32(from);
  const u8* rows = nullptr;
  i32 bw = 0, bh = 0, stride = 0;
  Point pos{0, 0};
  int screen = 0;
  ParticleFilter(at, &rows, &bw, &bh, &stride, &pos, &screen);
  const MaskBuffer& mask = *look.mask;
  ParticleAlpha& pa = p->alpha;
  if (!ClipParticleAlpha(look.size, look.cell, pos, rows, bw, bh, stride, mask.plane, mask.width, d.layer, screen,
                         now, &pa))
    return false;
  p->dst = Point{at.x + (pa.cell.x - look.cell.x), at.y + (pa.cell.y - look.cell.y)};
  p->target = Frame.Target(look.slot, BlendFlags(look, Frame.fade));
  p->runs = Frame.Runs(mask);
  if (!p->target || !p->runs) return false;
  const AlphaSpanTarget& t = *p->target;
  p->rowFrom = i32(std::max<i64>({0, -i64(p->dst.y), -i64(pa.cell.y)}));
  p->rowTo = i32(std::min<i64>({pa.size.y, i64(t.dstHeight) - p->dst.y, i64(t.overHeight) - pa.cell.y}));
  p->colFrom = i32(std::max<i64>({0, -i64(p->dst.x), -i64(pa.cell.x)}));
  p->colTo = i32(std::min<i64>({pa.size.x, i64(t.dstWidth) - p->dst.x, i64(t.overWidth) - pa.cell.x}));
  return p->rowFrom < p->rowTo && p->colFrom < p->colTo;
}

// A mask in front of one screen row: over columns [left, right), its bytes
// at mask[x - maskLeft] (none: it hides all).
struct RowCover {
  i32 left, right;
  const u8* mask;
  i32 maskLeft;
  u32 fade;
};

// The alpha of mask column c of the particle's row, as ParticleAlphaRow
// makes it, then dimmed by factor / 256 when dimmed.
inline u8 PixelAlpha(const PreparedParticle& p, const u8* maskLine, const u8* bits, const RowCover* covers,
                     int coverCount, bool dimmed, u32 factor, i32 c) {
  const ParticleAlpha& pa = p.alpha;
  u32 v = maskLine[c];
  const i32 i = c - pa.cell.x;
  if (bits) {
    const i64 fx = i64(pa.pos.x) + i;
    if (bits[fx >> 3] & (0x80 >> (fx & 7))) v = 0;
  }
  const i32 x = p.dst.x + i;
  for (int k = 0; k < coverCount; ++k) {
    const RowCover& cover = covers[k];
    if (x < cover.left || x >= cover.right) continue;
    if (!cover.mask) {
      v = 0;
      continue;
    }
    u32 m = cover.mask[x - cover.maskLeft];
    if (!m) continue;
    if (cover.fade < 256) m = (cover.fade * m) >> 8;
    v = ((255 - m) * v) >> 8;
  }
  if (dimmed) v = (v * factor) >> 8;
  return u8(v);
}

// Row j of a prepared particle: over each run of its mask row inside the
// columns kept, the alpha and the blend (F: the target's flags where known,
// see blend_sse2). A run clear of the covers, the filter and the fade takes
// its alpha straight from the mask; long runs (a cell with no clear pixel)
// take theirs a row stretch at a time. Everything the runs share is read
// into locals first: the pixel stores may alias any global.
template <int F>
void DrawParticleRow(const PreparedParticle& p, i32 j, FrameFade fade) {
  constexpr i32 kChunk = 256;
  constexpr i32 kLongRun = 24;
  u8 alpha[kChunk];
  const ParticleAlpha& pa = p.alpha;
  const AlphaSpanTarget& t = *p.target;
  const i32 y = p.dst.y + j, maskRow = pa.cell.y + j;
  const i32 lo = pa.cell.x + p.colFrom, hi = pa.cell.x + p.colTo;
  // Screen column x lies over mask column x - shift.
  const i32 shift = p.dst.x - pa.cell.x;
  RowCover covers[std::size(ParticleAlpha{}.covers)];
  int coverCount = 0;
  i32 coverFrom = hi, coverTo = lo;  // the mask columns the row's covers span
  for (int k = 0; k < pa.coverCount; ++k) {
    const ParticleAlpha::Cover& c = pa.covers[k];
    if (y < c.in.top || y >= c.in.bottom) continue;
    covers[coverCount++] = RowCover{c.in.left, c.in.right,
                                    c.mask ? c.mask + size_t(y - c.rect.top) * c.pitch : nullptr, c.rect.left, c.fade};
    coverFrom = std::min(coverFrom, c.in.left - shift);
    coverTo = std::max(coverTo, c.in.right - shift);
  }
  const u8* maskLine = pa.mask + size_t(maskRow) * pa.pitch;
  const u8* bits = pa.filterRows ? pa.filterRows + size_t(pa.pos.y + j) * size_t(pa.filterStride) : nullptr;
  if (bits) {
    // The filter's bytes under the row: all set hides it, all clear leaves
    // it to the mask (the open sky and the roof are most of a filter).
    const i64 first = (i64(pa.pos.x) + p.colFrom) >> 3, last = (i64(pa.pos.x) + p.colTo - 1) >> 3;
    bool set = true, clear = true;
    for (i64 b = first; b <= last && (set || clear); ++b) {
      set = set && bits[b] == 0xFF;
      clear = clear && bits[b] == 0;
    }
    if (set) return;
    if (clear) bits = nullptr;
  }
  const bool dimmed = fade.dimmed;
  const u32 factor = fade.factor;
  u8* const dstLine = t.dst + size_t(y) * t.dstPitch;
  const u8* const overLine = t.over + size_t(maskRow) * t.overPitch;
  const int bytes = t.bytesPerPixel;
  const bool vector = t.vector;
  const blend_sse2::Kernel k = t.kernel;
  const ColumnSpan* run = p.runs->runs.data() + p.runs->first[size_t(maskRow)];
  const ColumnSpan* const end = p.runs->runs.data() + p.runs->first[size_t(maskRow) + 1];
  while (run != end && run->end <= lo) ++run;
  for (; run != end && run->begin < hi; ++run) {
    const i32 from = std::max(run->begin, lo), to = std::min(run->end, hi);
    const bool maskIsAlpha = !bits && !dimmed && (to <= coverFrom || from >= coverTo);
    for (i32 c0 = from, n = 0; c0 < to; c0 += n) {
      n = std::min(kChunk, to - c0);
      const u8* a = alpha;
      if (maskIsAlpha) {
        a = maskLine + c0;
      } else if (n >= kLongRun) {
        ParticleAlphaRow(pa, j, c0 - pa.cell.x, c0 - pa.cell.x + n, alpha);
        if (dimmed)
          for (i32 i = 0; i < n; ++i) alpha[i] = u8((u32(alpha[i]) * factor) >> 8);
      } else {
        for (i32 i = 0; i < n; ++i)
          alpha[i] = PixelAlpha(p, maskLine, bits, covers, coverCount, dimmed, factor, c0 + i);
      }
      u8* d = dstLine + size_t(c0 + shift) * bytes;
      const u8* o = overLine + size_t(c0) * bytes;
      if (vector) {
        blend_sse2::Run<F>(k, blend_sse2::Rows{d, d, o, a}, 0, n);
      } else {
        BlendRow row{};
        row.dst = d;
        row.base = d;
        row.over = o;
        row.mask = a;
        row.width = n;
        row.key = t.key;
        row.flags = t.flags;
        BlendRowPlain(t.channels, bytes, row);
      }
    }
  }
}

// Rows top to bottom: every particle crossing them, in the frame's order.
void DrawBand(i32 top, i32 bottom) {
  const FrameFade fade = Frame.fade;
  for (size_t i = 0; i < Frame.count; ++i) {
    const PreparedParticle& p = Frame.particles[i];
    const i32 from = std::max(p.rowFrom, top - p.dst.y), to = std::min(p.rowTo, bottom - p.dst.y);
    // The weather's two blends get kernels of their own.
    switch (p.target->vector ? p.target->flags : 0) {
      case kAlphaBlitMask | kAlphaBlitSkipClear:
        for (i32 j = from; j < to; ++j) DrawParticleRow<kAlphaBlitMask | kAlphaBlitSkipClear>(p, j, fade);
        break;
      case kAlphaBlitMask | kAlphaBlitAdditive | kAlphaBlitSkipClear:
        for (i32 j = from; j < to; ++j) DrawParticleRow<kAlphaBlitMask | kAlphaBlitAdditive | kAlphaBlitSkipClear>(p, j, fade);
        break;
      default:
        for (i32 j = from; j < to; ++j) DrawParticleRow<-1>(p, j, fade);
        break;
    }
  }
}

// The particle-by-particle way through the work planes, band by band.
void DrawThroughWorkPlanes(const WeatherDraw* draws, int count, i32 screenHeight, const FrameFade& fade) {
  for (i32 top = 0; top < screenHeight; top += kBandRows) {
    const i32 bottom = std::min(top + kBandRows, screenHeight);
    for (int i = 0; i < count; ++i) {
      const WeatherDraw& d = draws[i];
      const i64 from = std::max<i64>(top, d.at.y), to = std::min<i64>(bottom, i64(d.at.y) + d.look.size.y);
      if (from >= to || !ParticleFits(d.look)) continue;
      ParticleLook rows = d.look;
      rows.cell.y += i32(from - d.at.y);
      rows.size.y = i32(to - from);
      DrawThroughWorkPlane(Point{d.at.x, i32(from)}, rows, d.layer, fade);
    }
  }
}

}  // namespace

void DrawWeatherParticles(const WeatherDraw* draws, int count) {
  int sw = 0, sh = 0;
  if (!GetSlotSize(kSlotScreenImage, &sw, &sh) || sh <= 0) return;
  const FrameFade fade = TheFrameFade();
  if (fade.hidden) return;
  if (WeatherWorkPlaneCode) return DrawThroughWorkPlanes(draws, count, sh, fade);
  Frame.fade = fade;
  if (Frame.particles.size() < size_t(std::max(count, 0))) Frame.particles.resize(size_t(count));
  const u32 now = HostTimeMs();
  Frame.count = 0;
  for (int i = 0; i < count; ++i)
    if (PrepareParticle(draws[i], sh, now, &Frame.particles[Frame.count])) ++Frame.count;
  // Each band of rows is drawn whole by one thread, its particles in the
  // frame's order. The threads take bands one at a time down the screen, so
  // that the busy top of a rain shower and a thread that starts late are
  // shared out.
  ForSharedRowBands(sh, kBandRows, [](i32 top, i32 bottom) { DrawBand(top, bottom); });
  Frame.EndFrame();
}
