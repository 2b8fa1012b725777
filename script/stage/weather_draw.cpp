// The frame's particles onto the screen image, each through its own alpha
// (weather_mask.cpp): only where its mask holds something, band by band down
// the screen, the bands shared with the row workers.
#include <xmmintrin.h>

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
constexpr i32 kBandRows = 32;

// One particle ready for the bands: its alpha, where its clipped cell lands,
// the rows and columns of that cell the blend keeps and the picture it is
// blended from.
struct PreparedParticle {
  ParticleAlpha alpha;
  Point dst;
  i32 rowFrom, rowTo;
  i32 colFrom, colTo;
  const AlphaSpanTarget* target;  // locked for the frame
  const MaskRowTable* rows;       // the mask's, or null
};

// What one frame's drawing holds: kept between frames so that nothing is
// allocated once the weather runs.
struct FrameParticles {
  std::vector<PreparedParticle> particles;  // the first count are this frame's
  size_t count = 0;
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
  void EndFrame() {
    for (int i = 0; i < targetCount; ++i)
      if (targetReady[i]) EndAlphaSpans(&targets[i]);
    targetCount = 0;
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
  if (!p->target) return false;
  p->rows = MaskRowsFor(mask);
  const AlphaSpanTarget& t = *p->target;
  p->rowFrom = i32(std::max<i64>({0, -i64(p->dst.y), -i64(pa.cell.y)}));
  p->rowTo = i32(std::min<i64>({pa.size.y, i64(t.dstHeight) - p->dst.y, i64(t.overHeight) - pa.cell.y}));
  p->colFrom = i32(std::max<i64>({0, -i64(p->dst.x), -i64(pa.cell.x)}));
  p->colTo = i32(std::min<i64>({pa.size.x, i64(t.dstWidth) - p->dst.x, i64(t.overWidth) - pa.cell.x}));
  return p->rowFrom < p->rowTo && p->colFrom < p->colTo;
}

// Row j of a prepared particle over the columns kept: its alpha, then the
// blend (F: the target's flags where known, see blend_sse2), which leaves
// the pixels of alpha 0 alone. A mask row with nothing set draws nothing
// whatever is in front; a row mostly set is blended eight pixels a step,
// any other searched sixteen bytes at a time for its set bytes. With
// nothing in front, no filter and no fade the mask is the alpha.
template <int F>
void DrawParticleRow(const PreparedParticle& p, i32 j, FrameFade fade) {
  constexpr i32 kChunk = 256;
  u8 alpha[kChunk];
  const ParticleAlpha& pa = p.alpha;
  const AlphaSpanTarget& t = *p.target;
  const i32 y = p.dst.y + j, maskRow = pa.cell.y + j;
  bool dense = false;
  if (p.rows) {
    const u32 set = MaskRowSetBytes(*p.rows, u32(maskRow));
    if (set == 0) return;
    dense = u64(set) * 2 >= pa.pitch;
  }
  bool plain = !fade.dimmed;
  for (int k = 0; k < pa.coverCount && plain; ++k) plain = y < pa.covers[k].in.top || y >= pa.covers[k].in.bottom;
  if (pa.filterRows) {
    // The filter's bytes under the row: all set hides it, all clear leaves
    // it to the mask (the open sky and the roof are most of a filter).
    const u8* bits = pa.filterRows + size_t(pa.pos.y + j) * size_t(pa.filterStride);
    const i64 first = (i64(pa.pos.x) + p.colFrom) >> 3, last = (i64(pa.pos.x) + p.colTo - 1) >> 3;
    bool set = true, clear = true;
    for (i64 b = first; b <= last && (set || clear); ++b) {
      set = set && bits[b] == 0xFF;
      clear = clear && bits[b] == 0;
    }
    if (set) return;
    plain = plain && clear;
  }
  const u8* const maskLine = pa.mask + size_t(maskRow) * pa.pitch;
  u8* const dstLine = t.dst + size_t(y) * t.dstPitch;
  const u8* const overLine = t.over + size_t(maskRow) * t.overPitch;
  // Read once: the pixel stores may alias any global.
  const blend_sse2::Kernel k = t.kernel;
  const bool vector = t.vector;
  const int bytes = t.bytesPerPixel;
  const u32 factor = fade.factor;
  const bool wide = vector && dense && BlendRowsWide();
  for (i32 c0 = pa.cell.x + p.colFrom, hi = pa.cell.x + p.colTo, n = 0; c0 < hi; c0 += n) {
    n = std::min(kChunk, hi - c0);
    const u8* a = maskLine + c0;
    if (!plain) {
      ParticleAlphaRow(pa, j, c0 - pa.cell.x, c0 - pa.cell.x + n, alpha);
      if (fade.dimmed)
        for (i32 i = 0; i < n; ++i) alpha[i] = u8((u32(alpha[i]) * factor) >> 8);
      a = alpha;
    }
    u8* d = dstLine + size_t(p.dst.x + (c0 - pa.cell.x)) * bytes;
    const u8* o = overLine + size_t(c0) * bytes;
    if (vector && !wide) {
      blend_sse2::RunSparse<F>(k, blend_sse2::Rows{d, d, o, a}, 0, n);
    } else {
      BlendRow row{};
      row.dst = d;
      row.base = d;
      row.over = o;
      row.mask = a;
      row.width = n;
      row.key = t.key;
      row.flags = t.flags;
      if (vector)
        BlendRow32Avx2(t.channels, row);
      else
        BlendRowPlain(t.channels, bytes, row);
    }
  }
}

// Rows top to bottom: every particle crossing them, in the frame's order.
void DrawBand(i32 top, i32 bottom) {
  const FrameFade fade = Frame.fade;
  // The particles reach the band's pixels in no order the processor can
  // foresee: the band is asked for whole, row after row, before they come.
  if (Frame.count > 0) {
    const AlphaSpanTarget& t = *Frame.particles[0].target;
    const size_t rowBytes = size_t(t.dstWidth) * size_t(t.bytesPerPixel);
    for (i32 y = std::max(top, 0), end = std::min(bottom, t.dstHeight); y < end; ++y)
      for (size_t at = 0; at < rowBytes; at += 64)
        _mm_prefetch(reinterpret_cast<const char*>(t.dst + size_t(y) * size_t(t.dstPitch) + at), _MM_HINT_T0);
  }
  for (size_t i = 0; i < Frame.count; ++i) {
    const PreparedParticle& p = Frame.particles[i];
    const i32 from = std::max(p.rowFrom, top - p.dst.y), to = std::min(p.rowTo, bottom - p.dst.y);
    // The weather's two blends get kernels of their own.
    switch (p.target->vector ? p.target->flags : 0) {
      case kAlphaBlitMask | kAlphaBlitSkipClear:
        for (i32 j = from; j < to; ++j) DrawParticleRow<kAlphaBlitMask | kAlphaBlitSkipClear>(p, j, fade);
        break;
      case kAlphaBlitMask | kAlphaBlitAdditive | kAlphaBlitSkipClear:
        for (i32 j = from; j < to; ++j)
          DrawParticleRow<kAlphaBlitMask | kAlphaBlitAdditive | kAlphaBlitSkipClear>(p, j, fade);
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
