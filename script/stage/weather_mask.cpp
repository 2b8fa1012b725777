// The weather's ".fil" filter and the alpha of one particle: the filter's
// set bits, the sprites, the plane extras and the view in front of it clear
// its mask in a work plane, through which it is blended onto the screen.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/files/byte_order.h"
#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "script/stage/plane_geometry.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/weather.h"
#include "script/stage/weather_internal.h"
#include "script/vm/script_variables.h"

namespace {

// The live filter beside the record: rows of filterStride bytes, and the
// 1280x720 copy made for a zoomed background (160 bytes a row).
std::vector<u8> FilterBits;
// An empty vector is this code's sign for "not there": ParticleFilter and WeatherFilterLoaded test
// emptiness, not the sizes in WeatherState.
std::vector<u8> ZoomedBits;
constexpr i32 kZoomedStride = 160;

// Swapping with an empty temporary gives the memory back at once, which clear() need not do. Both
// buffers go together, because a zoomed copy left behind would still be chosen by ParticleFilter
// while the background is transformed.
void DropFilterBuffers() {
  std::vector<u8>().swap(FilterBits);
  std::vector<u8>().swap(ZoomedBits);
}

// The part of rect r inside rect b.
Rect Intersect(const Rect& a, const Rect& b) {
  // Rectangles that do not meet give right <= left or bottom <= top, so the caller has to test the
  // result before using it as a size.
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// n alpha bytes w under mask bytes m, as a cover clears them.
void ClearBytesBehind(const u8* m, i32 n, u32 fade, u8* w) {
  for (i32 x = 0; x < n; ++x) {
    u32 mv = m[x];
    // A clear mask byte must be skipped, not run through the formula: (255 * 200) >> 8 is 199, so
    // an uncovered pixel would lose a little alpha under each mask.
    if (!mv) continue;
    // With fade 128 a mask byte of 255 becomes 127, and an alpha of 200 becomes (128 * 200) >> 8 =
    // 100. The zero test above looks at the byte before this scaling.
    if (fade < 256) mv = (fade * mv) >> 8;
    w[x] = u8(((255 - mv) * w[x]) >> 8);
  }
}

// Eight of them in 16-bit lanes (fade16: the fade in every lane, used when
// faded): every product stays below 65536.
inline __m128i ClearLanesBehind(__m128i m16, __m128i w16, __m128i fade16, bool faded) {
  // The shift has to be the logical one: a product such as 255 * 255 = 65025 has the lane's top
  // bit set and an arithmetic shift would treat it as negative.
  if (faded) m16 = _mm_srli_epi16(_mm_mullo_epi16(m16, fade16), 8);
  return _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), m16), w16), 8);
}

}  // namespace

// Gives the same bytes as ClearBytesBehind, sixteen at a time, and leaves the rest to it: for n =
// 37 two blocks are done here and five bytes there. Any change to the formula must be made in
// both.
void ClearSpanBehind(const u8* m, i32 n, u32 fade, u8* w) {
  i32 x = 0;
  // Sixteen bytes at once; where each alpha byte is clear already (most of
  // a rain cell) or lies under a clear mask byte, nothing changes.
  const __m128i zero = _mm_setzero_si128(), fade16 = _mm_set1_epi16(short(fade & 0xFF));
  // A fade of 256 is 0 once cut to its low byte, so this flag keeps fade16 out of the calculation
  // when there is no fade.
  const bool faded = fade < 256;
  for (; x + 16 <= n; x += 16) {
    const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + x));
    const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x));
    // Taken from the mask before the fade is applied, as in the bytewise loop, so that both change
    // exactly the same bytes.
    const __m128i keep = _mm_cmpeq_epi8(mv, zero);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(wv, zero), keep)) == 0xFFFF) continue;
    const __m128i lo = ClearLanesBehind(_mm_unpacklo_epi8(mv, zero), _mm_unpacklo_epi8(wv, zero), fade16, faded);
    const __m128i hi = ClearLanesBehind(_mm_unpackhi_epi8(mv, zero), _mm_unpackhi_epi8(wv, zero), fade16, faded);
    // No lane exceeds (255 * 255) >> 8 = 254, so the saturating pack does not alter a value.
    const __m128i cleared = _mm_packus_epi16(lo, hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + x),
                     _mm_or_si128(_mm_and_si128(keep, wv), _mm_andnot_si128(keep, cleared)));
  }
  ClearBytesBehind(m + x, n - x, fade, w + x);
}

namespace {

// A mask over rect (rows of pitch bytes, maskBytes in all; none: everything
// under rect is cleared) in front of the particle's screen rectangle r.
void AddCover(ParticleAlpha* pa, const Rect& rect, const u8* mask, size_t maskBytes, u32 pitch, u32 fade) {
  // Appends at most one cover per call and does not check the array's room; the static_assert
  // before ClipParticleAlpha does that for the calls made there.
  const Rect& r = pa->screen;
  Rect in = Intersect(r, rect);
  if (in.right <= in.left || in.bottom <= in.top) return;
  if (mask) {
    if (pitch == 0) return;
    // Rows past the end of the mask are left alone.
    const i64 rows = i64(maskBytes / pitch);
    // The mask is read as rows of pitch bytes whatever its own width is. 1000 bytes at pitch 100
    // give 10 rows, so under a rect with top 50 the cover ends at row 60 at the latest. The 64-bit
    // sum cannot overflow near the ends of the range.
    in.bottom = i32(std::min<i64>(in.bottom, i64(rect.top) + rows));
    // Columns beyond pitch would read bytes of the mask's next row.
    in.right = i32(std::min<i64>(in.right, i64(rect.left) + pitch));
    if (in.right <= in.left || in.bottom <= in.top) return;
  }
  pa->covers[pa->coverCount++] = ParticleAlpha::Cover{in, rect, mask, pitch, fade};
}

// The effect-A share of a sprite's mask while it fades: 256 when it does not.
u32 SpriteFade(const StagePlane& p, u32 now) {
  if (!PlaneMotionState.on || !p.motionOn || p.motionEndAction == 0 || p.motionFadeMs == 0) return 256;
  const i64 e = i64(TimeSince(now, PlaneMotionState.startTime));
  // 256 stands for "not scaled". 255 would not do, since it already turns a mask byte of 255 into
  // 254.
  if (e <= i64(p.motionDelayMs)) return 256;
  // The elapsed part of the fade on a scale of 255: with a delay of 200 ms and a fade of 1000 ms,
  // 700 ms after the start gives 500 / 1000 * 255 = 127.5, cut to 127. The clamp below holds the
  // value once the fade's time is over.
  i64 f = i64(std::trunc(double(e - p.motionDelayMs) / double(p.motionFadeMs) * 255.0));
  if (p.motionEndAction == 1) f -= 255;
  f = std::clamp<i64>(f, 0, 255);
  // A negative end action runs the other way, so 127 becomes 128 and the mask weakens as time
  // passes.
  if (p.motionEndAction < 0) f = 255 - f;
  return u32(f);
}

}  // namespace

// ClipParticleAlpha calls AddCover at most once for each plane from 1 up, once for each plane
// extra and once for the view. Raising a plane count past this sum needs a larger covers array.
static_assert(kPlaneCount - 1 + kSpritePlaneCount + 1 <= int(std::size(ParticleAlpha{}.covers)));

bool ClipParticleAlpha(Point size, Point cell, Point position, const u8* filterRows, i32 boundsWidth,
                       i32 boundsHeight, i32 filterStride, const u8* maskPlane, u32 pitch, int layer,
                       int screenCoordinates, u32 now, ParticleAlpha* out) {
  // Worked in 64 bits so that the sums below cannot overflow for any 32-bit arguments.
  i64 w = size.x, h = size.y, px = position.x, py = position.y, cx = cell.x, cy = cell.y;
  // Cutting at the top or left also moves the start of the cell: a height of 20 at py = -5 leaves
  // 15 rows, begins 5 rows further down in the picture and sits at row 0.
  if (py < 0) h += py, cy -= py, py = 0;
  if (px < 0) w += px, cx -= px, px = 0;
  // Cutting at the bottom or right only shortens: 20 rows at py = 710 within 720 leave 10. A
  // particle wholly outside ends with a size below 1 and is refused next, before out is written.
  if (py + h > boundsHeight) h = i64(boundsHeight) - py;
  if (px + w > boundsWidth) w = i64(boundsWidth) - px;
  if (w < 1 || h < 1) return false;
  ParticleAlpha& pa = *out;
  pa.size = Point{i32(w), i32(h)};
  pa.cell = Point{i32(cx), i32(cy)};
  pa.pos = Point{i32(px), i32(py)};
  pa.mask = maskPlane;
  pa.pitch = pitch;
  pa.filterRows = filterRows;
  pa.filterStride = filterStride;
  pa.coverCount = 0;
  const StagePlane& bg = StagePlanes[0];
  // Turns filter coordinates back into screen coordinates. With the background's source at left
  // 100, a particle at screen x 50 has position 150, and 150 - 100 is 50 again. With
  // screenCoordinates set the position is a screen position already.
  const i32 ox = screenCoordinates ? 0 : bg.srcRect.left, oy = screenCoordinates ? 0 : bg.srcRect.top;
  pa.screen = Rect{i32(px - ox), i32(py - oy), i32(px - ox + w), i32(py - oy + h)};
  // On layer 0 with no filter the planes from 1 up do not cover the particle, so it shows over
  // them. The plane extras and the view further down cover it on any layer.
  if (layer != 0 || filterRows) {
    for (int p = 1; p < kPlaneCount; ++p) {
      const StagePlane& plane = StagePlanes[p];
      if (!plane.present) continue;
      // Mask and rectangle must come from the same pair, the transformed ones or the plain ones,
      // because the rectangle's width is used as the mask's row length.
      const MaskBuffer& m = plane.transformOn ? PlaneTransformMasks[p] : PlaneMasks[p];
      if (!m.plane) continue;
      const Rect& rect = plane.transformOn ? plane.transformBounds : plane.dstRect;
      const i64 rw = i64(rect.right) - rect.left;
      // Tested before the cast below, where a negative width would turn into a huge pitch.
      if (rw <= 0) continue;
      AddCover(&pa, rect, m.plane, size_t(m.width) * m.height, u32(rw), SpriteFade(plane, now));
    }
  }
  for (int k = 0; k < kSpritePlaneCount; ++k) {
    const PlaneExtra& e = PlaneExtras[k];
    const MaskBuffer& m = PlaneExtraMasks[k];
    // Extra k belongs to plane k + 1 and counts only while that plane is present. A width of 0
    // would give a pitch that no row can be read with.
    if (!e.on || !m.plane || !StagePlanes[k + 1].present || e.width == 0) continue;
    const Rect& d = StagePlanes[k + 1].dstRect;
    // The offsets are relative to the plane's corner on the screen: a plane at 100 with xOffset 20
    // puts the extra at 120. The sums are clamped to plus or minus 2^30 so that they fit the
    // 32-bit Rect.
    const i64 left = i64(d.left) + e.xOffset, top = i64(d.top) + e.yOffset;
    const Rect rect{i32(std::clamp<i64>(left, -(1 << 30), 1 << 30)), i32(std::clamp<i64>(top, -(1 << 30), 1 << 30)),
                    i32(std::clamp<i64>(left + e.width, -(1 << 30), 1 << 30)),
                    i32(std::clamp<i64>(top + e.height, -(1 << 30), 1 << 30))};
    AddCover(&pa, rect, m.plane, size_t(m.width) * m.height, e.width, 256);
  }
  if (ViewState.on) {
    const Rect& d = ViewState.dst;
    const i64 vw = i64(d.right) - d.left;
    if (vw > 0) AddCover(&pa, d, ViewMask.plane, size_t(ViewMask.width) * ViewMask.height, u32(vw), 256);
  }
  return true;
}

// Copies the mask's bytes with the filter's set bits zeroed, then lowers them through the covers
// in list order. Each cover truncates, so order can change a byte: masks 127 and 1 over an alpha
// of 3 give 0, but 1 before 127 gives 1. An empty span writes nothing.
void ParticleAlphaRow(const ParticleAlpha& pa, i32 j, i32 from, i32 to, u8* out) {
  const i32 n = to - from;
  if (n <= 0) return;
  const u8* in = pa.mask + size_t(pa.cell.y + j) * pa.pitch + size_t(pa.cell.x + from);
  if (!pa.filterRows) {
    std::memcpy(out, in, size_t(n));
  } else {
    const u8* bits = pa.filterRows + size_t(pa.pos.y + j) * size_t(pa.filterStride);
    for (i32 i = 0; i < n;) {
      // The filter holds one bit per pixel with the leftmost pixel in the top bit: x = 10 is byte
      // 1, bit 0x80 >> 2 = 0x20. A set bit hides the particle there.
      const i64 x = i64(pa.pos.x) + from + i;
      const u8 b = bits[x >> 3];
      // Whole bytes of clear or set bits (the open sky, the roof) at once.
      if ((x & 7) == 0 && i + 8 <= n && (b == 0 || b == 0xFF)) {
        if (b)
          std::memset(out + i, 0, 8);
        else
          std::memcpy(out + i, in + i, 8);
        // Pixels before the first byte boundary go singly: from x = 13 three are done alone and
        // the byte step can start at 16. A byte with mixed bits is also taken pixel by pixel.
        i += 8;
        continue;
      }
      out[i] = (b & (0x80 >> (x & 7))) ? 0 : in[i];
      ++i;
    }
  }
  // Covers are kept in screen coordinates, so the row and the span are moved there before they are
  // compared.
  const i32 y = pa.screen.top + j, left = pa.screen.left + from, right = pa.screen.left + to;
  for (int c = 0; c < pa.coverCount; ++c) {
    const ParticleAlpha::Cover& cover = pa.covers[c];
    if (y < cover.in.top || y >= cover.in.bottom) continue;
    const i32 a = std::max(cover.in.left, left), b = std::min(cover.in.right, right);
    if (a >= b) continue;
    // The cover may begin inside the span; w is the output byte that lies under its first column.
    u8* w = out + (a - left);
    if (!cover.mask)
      std::memset(w, 0, size_t(b - a));
    else
      ClearSpanBehind(cover.mask + size_t(y - cover.rect.top) * cover.pitch + size_t(a - cover.rect.left), b - a,
                      cover.fade, w);
  }
}

// On 0 the arguments and the work plane are left as they were. On 1 size, cell and position hold
// the clipped values, which the caller needs to blend the same part. The time is read once, so all
// rows share the same fades.
u32 BlitThroughBitMask(Point* size, Point* cell, Point* position, const u8* filterRows, i32 boundsWidth,
                       i32 boundsHeight, i32 filterStride, u8* workPlane, const u8* maskPlane, u32 pitch, int layer,
                       int screenCoordinates) {
  ParticleAlpha pa;
  if (!ClipParticleAlpha(*size, *cell, *position, filterRows, boundsWidth, boundsHeight, filterStride, maskPlane,
                         pitch, layer, screenCoordinates, HostTimeMs(), &pa))
    return 0;
  *size = pa.size;
  *cell = pa.cell;
  *position = pa.pos;
  // The work plane is laid out like the picture, with the same pitch and cell offsets, so the
  // clipped cell's bytes are replaced and its other bytes stay.
  for (i32 j = 0; j < pa.size.y; ++j)
    ParticleAlphaRow(pa, j, 0, pa.size.x, workPlane + size_t(pa.cell.y + j) * pitch + size_t(pa.cell.x));
  return 1;
}

void ParticleFilter(Point at, const u8** rows, i32* boundsWidth, i32* boundsHeight, i32* stride, Point* position,
                    int* screenCoordinates) {
  const StagePlane& bg = StagePlanes[0];
  *rows = nullptr;
  *boundsWidth = 1280;
  *boundsHeight = 720;
  *stride = 0;
  *screenCoordinates = 0;
  // The zoomed copy outlives the zoom, hence the second test. It is laid out for the screen, so
  // the particle's position is used unchanged and the default bounds fit it: 160 bytes * 8 bits =
  // 1280 columns.
  if (!ZoomedBits.empty() && bg.transformOn) {
    *rows = ZoomedBits.data();
    *stride = kZoomedStride;
    *position = at;
    *screenCoordinates = 1;
    return;
  }
  *position = Point{at.x + bg.srcRect.left, at.y + bg.srcRect.top};
  // The loaded filter moves with the background: the position was shifted by the source
  // rectangle's corner above, and the bounds are the filter's own size.
  if (!FilterBits.empty()) {
    *rows = FilterBits.data();
    *boundsWidth = WeatherState.filterWidth;
    *boundsHeight = WeatherState.filterHeight;
    *stride = WeatherState.filterStride;
    return;
  }
  int sw = 0, sh = 0;
  // While the background holds no picture the screen's size stands in.
  if (GetSlotSize(kSlotBackground, &sw, &sh) && sw > 0 && sh > 0) *boundsWidth = sw, *boundsHeight = sh;
}

u32 WeatherFilterLoaded() { return FilterBits.empty() ? 0 : 1; }

// Also blanks the stored name, so a caller that still needs WeatherState.filterName must copy it
// first, as ReloadWeatherFilter does.
void FreeWeatherFilter() {
  DropFilterBuffers();
  WeatherState.filterWidth = WeatherState.filterHeight = WeatherState.filterStride = 0;
  std::memset(WeatherState.filterName, 0, sizeof WeatherState.filterName);
}

int LoadWeatherFilter(const char* name, const char* archive) {
  // The old filter goes before anything is checked, so a failure at any later step leaves no
  // filter and not the former one.
  FreeWeatherFilter();
  // The length is looked for within the field's size only, so a name without its NUL there is
  // refused and the copy into the record further down always fits.
  if (!name || strnlen(name, kWeatherFilterNameBytes) >= size_t(kWeatherFilterNameBytes)) return 0;
  char file[kWeatherFilterNameBytes + 8];
  std::snprintf(file, sizeof file, "%s.fil", name);
  ArcStream s;
  if (!OpenLoaderEntry(archive, file, &s)) return 0;
  u8 head[8];
  int ok = ArcReadAt(&s, 0, head, sizeof head);
  const u32 w = ok ? GetU32(head) : 0, h = ok ? GetU32(head + 4) : 0;
  // The header's size is checked before anything is allocated from it.
  if (w == 0 || h == 0 || w > u32(kMaxWeatherFilterSide) || h > u32(kMaxWeatherFilterSide)) ok = 0;
  if (ok) {
    // Whole bytes per row, rounded up: a width of 1281 takes 161 bytes.
    const u64 stride = (u64(w) + 7) >> 3;
    FilterBits.assign(size_t(stride * h), 0);
    u32 rw = 0, rh = 0;
    // The reader reports the size it found; one that differs from the header read above fails the
    // load, as the buffer was made for that header.
    ok = ReadFilterStream(&s, FilterBits.data(), FilterBits.size(), &rw, &rh) && rw == w && rh == h;
    if (ok) {
      // The record is filled in after the bits have been read, so it does not name a filter that
      // failed to load.
      WeatherState.filterWidth = i32(w);
      WeatherState.filterHeight = i32(h);
      WeatherState.filterStride = i32(stride);
      std::memcpy(WeatherState.filterName, name, std::strlen(name) + 1);
    }
  }
  ArcCloseEntry(&s);
  // Drops the buffer that may already have been allocated for a stream that then failed.
  if (!ok) FreeWeatherFilter();
  return ok;
}

void ScaleWeatherFilterForZoom(const Rect* zoomSource) {
  if (FilterBits.empty() || !zoomSource) return;
  // Made at the first zoom and kept for later ones, 160 * 720 = 115,200 bytes, until the filter is
  // dropped.
  if (ZoomedBits.empty()) ZoomedBits.assign(size_t(kZoomedStride) * 720, 0);
  ScaleBitMask(zoomSource, FilterBits.data(), ZoomedBits.data(), u32(WeatherState.filterStride),
               u32(WeatherState.filterWidth), u32(WeatherState.filterHeight));
}

// Returns the first broken rule as text, or null when all hold. It works on a local copy, so the
// running weather is untouched and in needs no particular alignment.
const char* CheckWeatherStateBytes(const u8* in) {
  WeatherStateBlock w;
  std::memcpy(&w, in, sizeof w);
  if (w.on > 1) return "weather flag out of range";
  // Any kind may be kept: one outside 1-16 draws nothing, as the script's
  // record may have set it.
  if (w.variant > 1) return "weather variant out of range";
  if (w.spawnsPerTick > 127) return "weather spawn count out of range";
  if (!std::memchr(w.filterName, 0, sizeof w.filterName)) return "weather filter name without its end";
  // Positions stay far from the ends of the range, so that motion never overflows.
  constexpr i32 kFar = 1 << 20;
  for (const auto& layer : w.particles)
    for (const WeatherParticle& p : layer) {
      if (p.active > 1) return "weather particle flag out of range";
      // The shape must be tested first: it is the index into the table that limits the frame.
      if (p.shape < 0 || p.shape > 5 || p.frame < 0 || p.frame >= kPetalFrameCount[p.shape])
        return "weather petal out of range";
      if (p.swayPhase < 0 || p.swayPhase >= 480) return "weather sway phase out of range";
      if (p.speedIndex < 0 || p.speedIndex > 511) return "weather particle speed out of range";
      if (p.fallCounter < 0 || p.fallCounter > 1000) return "weather petal fall out of range";
      for (i32 v : {p.x, p.y, p.startX, p.startY})
        if (v < -kFar || v > kFar) return "weather particle position out of range";
    }
  return nullptr;
}

// Takes the record without checking it, so CheckWeatherStateBytes has to pass it beforehand. The
// filter's bits are not part of it: until ReloadWeatherFilter runs, FilterBits is empty and
// particles are drawn without a filter even if the record names one.
void ReadWeatherStateBytes(const u8* in) {
  DropFilterBuffers();
  std::memcpy(&WeatherState, in, sizeof WeatherState);
  // These four fields are not carried over from the saved bytes; the live rows are in FilterBits
  // and ZoomedBits.
  WeatherState.filterRaw = WeatherState.filterRows = WeatherState.zoomedRaw = WeatherState.zoomedRows = 0;
  if (!WeatherState.filterName[0]) WeatherState.filterWidth = WeatherState.filterHeight = WeatherState.filterStride = 0;
}

int ReloadWeatherFilter() {
  char name[kWeatherFilterNameBytes];
  // LoadWeatherFilter clears the record's name before it reads its argument, so it must be given
  // this copy.
  std::memcpy(name, WeatherState.filterName, sizeof name);
  name[sizeof name - 1] = 0;
  // No name means that no filter was loaded, which counts as success.
  if (!name[0]) {
    FreeWeatherFilter();
    return 1;
  }
  // The archive is looked up by the picture of the same name, and the filter is read from there:
  // for "sky", the place of "sky.zel" is searched for "sky.fil".
  char picture[kWeatherFilterNameBytes + 8];
  std::snprintf(picture, sizeof picture, "%s.zel", name);
  return LoadWeatherFilter(name, ResolveImageArchive(picture));
}
