#include "platform/graphics/picture_filters.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/soft_blit.h"
#include "platform/graphics/surface_slots.h"
#include "state/system_ui_flags.h"
#include "state/user_settings.h"

namespace {

// Holds the rectangle (in place, as the caller sees it) to the slot's own
// picture: a smaller slot must never be written past its edge.
HostSurface* ClampToSlot(int slot, Rect* rect) {
  HostSurface* s = GetSlotSurface(slot);
  if (!rect) return nullptr;
  const i32 w = s ? std::min(s->width, 1280) : 1280, h = s ? std::min(s->height, 720) : 720;
  rect->left = std::max(rect->left, 0);
  rect->top = std::max(rect->top, 0);
  rect->right = std::min(rect->right, w);
  rect->bottom = std::min(rect->bottom, h);
  if (!s || rect->right <= rect->left || rect->bottom <= rect->top) return nullptr;
  return s;
}

// 8-bit channels of one pixel of the surface's format (16-bit channels are
// widened by their shift, without repeating bits).
void ReadPixel(const PixelFormat& f, int bytes, const u8* p, u32* r, u32* g, u32* b) {
  u32 v = 0;
  memcpy(&v, p, size_t(bytes));
  *r = ((v & f.maskR) >> f.posR) << f.shiftR;
  *g = ((v & f.maskG) >> f.posG) << f.shiftG;
  *b = ((v & f.maskB) >> f.posB) << f.shiftB;
}

void WritePixel(const PixelFormat& f, int bytes, u8* p, u32 r, u32 g, u32 b) {
  u32 old = 0;
  memcpy(&old, p, size_t(bytes));
  const u32 keep = old & ~(f.maskR | f.maskG | f.maskB);
  const u32 v = keep | PackPixel(f, r, g, b);
  memcpy(p, &v, size_t(bytes));
}

constexpr int kBlurKernel[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int kSharpenKernel[9] = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
constexpr int kMaxBlurN = (46340 - 3) / 2;

// A 32-bit slot (and its alpha plane) as one OpenCV picture, filtered by op,
// then copied back.
template <class Op>
u32 FilterWithCv(int slot, u8* alphaPlane, Op op) {
  HostSurface* s = GetSlotSurface(slot);
  if (!s || s->bitsPerPixel != 32 || s->width <= 0 || s->height <= 0) return 0;
  i32 pitch = 0;
  u8* px = HostLockSurface(s, &pitch);
  if (!px) return 0;
  const int w = s->width, h = s->height;
  cv::Mat in(h, w, alphaPlane ? CV_8UC4 : CV_8UC3), out;
  for (int y = 0; y < h; ++y) {
    const u8* src = px + size_t(y) * pitch;
    u8* dst = in.ptr<u8>(y);
    const u8* a = alphaPlane ? alphaPlane + size_t(y) * w : nullptr;
    for (int x = 0; x < w; ++x) {
      *dst++ = src[x * 4];
      *dst++ = src[x * 4 + 1];
      *dst++ = src[x * 4 + 2];
      if (a) *dst++ = a[x];
    }
  }
  try {
    op(in, out);
  } catch (const cv::Exception&) {
    HostUnlockSurface(s);
    return 0;
  }
  for (int y = 0; y < h; ++y) {
    u8* dst = px + size_t(y) * pitch;
    const u8* src = out.ptr<u8>(y);
    u8* a = alphaPlane ? alphaPlane + size_t(y) * w : nullptr;
    for (int x = 0; x < w; ++x) {
      dst[x * 4] = *src++;
      dst[x * 4 + 1] = *src++;
      dst[x * 4 + 2] = *src++;
      if (a) a[x] = *src++;
    }
  }
  HostUnlockSurface(s);
  return 1;
}

// Row of filtered pixels into the surface, each pixel keeping its own fourth
// byte.
void KeepFourthBytes(const u8* from, u8* to, int n) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; x + 4 <= n; x += 4) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x * 4));
    __m128i* d = reinterpret_cast<__m128i*>(to + x * 4);
    const __m128i t = _mm_loadu_si128(d);
    _mm_storeu_si128(d, _mm_or_si128(_mm_and_si128(f, colour), _mm_andnot_si128(colour, t)));
  }
#endif
  for (; x < n; ++x) memcpy(to + x * 4, from + x * 4, 3);
}

// The box filter works on every channel alone, so the surface's own B, G, R, x
// pixels are filtered in place of a copy; the fourth channel's result is
// thrown away (the pixel keeps its own fourth byte) and the alpha plane is
// filtered as a picture of its own. Working pictures are kept and only ever
// grown: a blur every frame must not fault in fresh pages each time.
u32 BoxBlurPixels(u8* px, i32 pitch, int w, int h, u8* alphaPlane, int box) {
  static thread_local std::vector<u8> colours, alpha;
  try {
    const size_t n = size_t(w) * size_t(h);
    if (colours.size() < n * 4) colours.resize(n * 4);
    if (alphaPlane && alpha.size() < n) alpha.resize(n);
    const cv::Size size(box, box);
    cv::Mat out(h, w, CV_8UC4, colours.data());
    cv::blur(cv::Mat(h, w, CV_8UC4, px, size_t(pitch)), out, size, cv::Point(-1, -1), cv::BORDER_REPLICATE);
    if (alphaPlane) {
      cv::Mat outAlpha(h, w, CV_8UC1, alpha.data());
      cv::blur(cv::Mat(h, w, CV_8UC1, alphaPlane), outAlpha, size, cv::Point(-1, -1), cv::BORDER_REPLICATE);
      memcpy(alphaPlane, alpha.data(), n);
    }
    for (int y = 0; y < h; ++y) KeepFourthBytes(colours.data() + size_t(y) * w * 4, px + size_t(y) * pitch, w);
  } catch (const cv::Exception&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

}  // namespace

u32 InvertRect(int slot, Rect* rect) {
  HostSurface* s = ClampToSlot(slot, rect);
  if (!s) return 0;
  i32 pitch = 0;
  u8* px = HostLockSurface(s, &pitch);
  if (!px) return 0;
  const int bytes = s->bitsPerPixel / 8;
  for (i32 y = rect->top; y < rect->bottom; ++y) {
    u8* p = px + size_t(y) * pitch + size_t(rect->left) * bytes;
    for (size_t i = 0, n = size_t(rect->right - rect->left) * bytes; i < n; ++i) p[i] = u8(~p[i]);
  }
  HostUnlockSurface(s);
  return 1;
}

u32 ColorFilterRect(int slot, Rect* rect, int mode) {
  HostSurface* s = ClampToSlot(slot, rect);
  if (!s) return 0;
  i32 pitch = 0;
  u8* px = HostLockSurface(s, &pitch);
  if (!px) return 0;
  const PixelFormat f = MakePixelFormat(s->bitsPerPixel);
  const int bytes = s->bitsPerPixel / 8;
  // Single-precision weights held as doubles: grey comes out one below a
  // neutral input, as the stored pictures of this game were made with.
  const double wr = double(0.30f), wg = double(0.59f), wb = double(0.11f);
  const double sr = double(240.0f / 255.0f), sg = double(200.0f / 255.0f), sb = double(145.0f / 255.0f);
  for (i32 y = rect->top; y < rect->bottom; ++y) {
    u8* p = px + size_t(y) * pitch + size_t(rect->left) * bytes;
    for (i32 x = rect->left; x < rect->right; ++x, p += bytes) {
      u32 r, g, b;
      ReadPixel(f, bytes, p, &r, &g, &b);
      const i32 grey = i32(wr * r + wg * g + wb * b);
      i32 nr = grey, ng = grey, nb = grey;
      if (mode == 1) {
        nr = i32(grey * sr);
        ng = i32(grey * sg);
        nb = i32(grey * sb);
      } else if (mode == 2) {
        if (grey < 64) nr = 0, ng = 4 * grey, nb = 255;
        else if (grey < 128) nr = 0, ng = 255, nb = 511 - 4 * grey;
        else if (grey < 192) nr = 4 * grey - 512, ng = 255, nb = 0;
        else nr = 255, ng = 1023 - 4 * grey, nb = 0;
      }
      WritePixel(f, bytes, p, u32(std::clamp(nr, 0, 255)), u32(std::clamp(ng, 0, 255)),
                 u32(std::clamp(nb, 0, 255)));
    }
  }
  HostUnlockSurface(s);
  return 1;
}

u32 Filter3x3(int slot, int divisor, u8* alphaPlane, const int kernel[9]) {
  HostSurface* s = GetSlotSurface(slot);
  if (!s || !kernel || divisor == 0) return 0;
  i32 pitch = 0;
  u8* px = HostLockSurface(s, &pitch);
  if (!px) return 0;
  const int w = s->width, h = s->height;
  if (h < 3 || w < 1) {
    HostUnlockSurface(s);
    return 0;
  }
  // The filter reads only unfiltered neighbours: the colours and the alpha
  // both come from copies.
  std::vector<u8> copy, alphaCopy;
  try {
    copy.assign(px, px + size_t(pitch) * h);
    if (alphaPlane) alphaCopy.assign(alphaPlane, alphaPlane + size_t(w) * h);
  } catch (const std::bad_alloc&) {
    HostUnlockSurface(s);
    return 0;
  }
  const PixelFormat f = MakePixelFormat(s->bitsPerPixel);
  const int bytes = s->bitsPerPixel / 8;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      i32 sr = 0, sg = 0, sb = 0, sa = 0;
      for (int j = 0; j < 9; ++j) {
        const int nx = std::clamp(x + j % 3 - 1, 0, w - 1), ny = std::clamp(y + j / 3 - 1, 0, h - 1);
        u32 r, g, b;
        ReadPixel(f, bytes, copy.data() + size_t(ny) * pitch + size_t(nx) * bytes, &r, &g, &b);
        sr += kernel[j] * i32(r);
        sg += kernel[j] * i32(g);
        sb += kernel[j] * i32(b);
        if (alphaPlane) sa += kernel[j] * i32(alphaCopy[size_t(ny) * w + nx]);
      }
      WritePixel(f, bytes, px + size_t(y) * pitch + size_t(x) * bytes, u32(std::clamp(sr / divisor, 0, 255)),
                 u32(std::clamp(sg / divisor, 0, 255)), u32(std::clamp(sb / divisor, 0, 255)));
      if (alphaPlane) alphaPlane[size_t(y) * w + x] = u8(std::clamp(sa / divisor, 0, 255));
    }
  }
  HostUnlockSurface(s);
  return 1;
}

u32 BlurSlot(int slot, u8* alphaPlane, int n) {
  if (n < 0) return 0;
  HostSurface* s = GetSlotSurface(slot);
  if (!s) return 0;
  if (s->bitsPerPixel != 32) {
    for (int i = 0; i < n; ++i)
      if (!Filter3x3(slot, 9, alphaPlane, kBlurKernel)) return 0;
    return 1;
  }
  // The library counts the box's area in an int: a side of 2n + 3 beyond
  // 46340 would overflow it.
  if (n > kMaxBlurN || s->width <= 0 || s->height <= 0) return 0;
  i32 pitch = 0;
  u8* px = HostLockSurface(s, &pitch);
  if (!px) return 0;
  const u32 ok = BoxBlurPixels(px, pitch, s->width, s->height, alphaPlane, 2 * n + 3);
  HostUnlockSurface(s);
  return ok;
}

u32 ConvolveSlot(int slot, u8* alphaPlane, int strength) {
  if (strength < 0) return 0;
  HostSurface* s = GetSlotSurface(slot);
  if (!s) return 0;
  if (s->bitsPerPixel != 32) {
    for (int i = 0; i < strength; ++i)
      if (!Filter3x3(slot, 7, alphaPlane, kSharpenKernel)) return 0;
    return 1;
  }
  const float outer = -float(strength) / 9.0f, centre = 1.0f + float(strength) * 8.0f / 9.0f;
  return FilterWithCv(slot, alphaPlane, [outer, centre](const cv::Mat& in, cv::Mat& out) {
    const float k[9] = {outer, outer, outer, outer, centre, outer, outer, outer, outer};
    cv::filter2D(in, out, -1, cv::Mat(3, 3, CV_32F, const_cast<float*>(k)), cv::Point(-1, -1), 0,
                 cv::BORDER_REPLICATE);
  });
}

u32 DrawTranslucentBox(const Rect* rect, u32 opacity, int slot, u32 r, u32 g, u32 b) {
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return 0;
  // Levels are 0-15; a larger one would spill into the next channel.
  opacity = std::min(opacity, 15u);
  r = std::min(r, 15u);
  g = std::min(g, 15u);
  b = std::min(b, 15u);
  if (!CreateSlotSurface(kSlotTranslucentBox, rect->right - rect->left, rect->bottom - rect->top)) return 0;
  FillSlotColor(kSlotTranslucentBox, (r * 17) | ((g * 17) << 8) | ((b * 17) << 16));
  BlitSize size{rect->right - rect->left, rect->bottom - rect->top};
  Point over{0, 0}, at{rect->left, rect->top};
  const u32 ok = AlphaBlit(&size, &over, slot, slot, kSlotTranslucentBox, &at, &at, opacity * 17, nullptr, 0);
  ReleaseSlot(kSlotTranslucentBox);
  return ok;
}

namespace {

// One axis of a reduction by area from src cells to dst (fewer): each
// destination cell covers src / dst source cells, those at its ends in part,
// and takes their mean weighted by the part covered. The shares are those of
// OpenCV's area resize, in its order, so that the thumbnail keeps the levels
// it had when it was made through that call.
struct AreaAxis {
  std::vector<i32> first;     // dst + 1: cell d's taps are [first[d], first[d + 1])
  std::vector<i32> source;    // each tap's source cell
  std::vector<float> weight;  // each tap's share
};

void PlanAreaAxis(i32 src, i32 dst, AreaAxis* a) {
  a->first.assign(1, 0);
  a->source.clear();
  a->weight.clear();
  const double scale = 1.0 / (double(dst) / double(src));
  auto tap = [a](i32 k, double share) {
    a->source.push_back(k);
    a->weight.push_back(float(share));
  };
  for (i32 d = 0; d < dst; ++d) {
    const double lo = d * scale, hi = lo + scale, cell = std::min(scale, src - lo);
    const i32 last = std::min(i32(std::floor(hi)), src - 1), whole = std::min(i32(std::ceil(lo)), last);
    // Slivers that rounding leaves at a cell's ends are not part of it.
    if (whole - lo > 1e-3) tap(whole - 1, (whole - lo) / cell);
    for (i32 k = whole; k < last; ++k) tap(k, 1.0 / cell);
    if (hi - last > 1e-3) tap(last, std::min(std::min(hi - last, 1.0), cell) / cell);
    a->first.push_back(i32(a->source.size()));
  }
}

// A 32-bit picture (XRGB) of w x h reduced by area into the B, G, R planes
// of dw x dh (each smaller), rounded to the nearest level: each source row's
// columns first, then the rows. A pixel's four channels go side by side in
// the lanes of one register, each taking the products and sums a channel of
// its own would.
void ReduceToPlanes(const u8* px, i32 pitch, i32 w, i32 h, i32 dw, i32 dh, u8* planes) {
  AreaAxis ax, ay;
  PlanAreaAxis(w, dw, &ax);
  PlanAreaAxis(h, dh, &ay);
  std::vector<float> columns(size_t(dw) * 4), sums(size_t(dw) * 4);
  const __m128i zero = _mm_setzero_si128();
  const size_t plane = size_t(dw) * dh;
  for (i32 y = 0; y < dh; ++y) {
    std::fill(sums.begin(), sums.end(), 0.f);
    for (i32 t = ay.first[y]; t < ay.first[y + 1]; ++t) {
      const u8* row = px + size_t(ay.source[t]) * size_t(pitch);
      for (i32 x = 0; x < dw; ++x) {
        __m128 c = _mm_setzero_ps();
        for (i32 u = ax.first[x]; u < ax.first[x + 1]; ++u) {
          u32 v;
          std::memcpy(&v, row + size_t(ax.source[u]) * 4, 4);
          const __m128i p = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), zero), zero);
          c = _mm_add_ps(c, _mm_mul_ps(_mm_cvtepi32_ps(p), _mm_set1_ps(ax.weight[u])));
        }
        _mm_storeu_ps(&columns[size_t(x) * 4], c);
      }
      const __m128 share = _mm_set1_ps(ay.weight[t]);
      for (size_t i = 0; i < sums.size(); i += 4)
        _mm_storeu_ps(&sums[i], _mm_add_ps(_mm_loadu_ps(&sums[i]), _mm_mul_ps(_mm_loadu_ps(&columns[i]), share)));
    }
    for (i32 x = 0; x < dw; ++x) {
      // Rounded to the nearest, halves to even; the pack holds 0-255.
      const __m128i r = _mm_cvtps_epi32(_mm_loadu_ps(&sums[size_t(x) * 4]));
      const __m128i b = _mm_packus_epi16(_mm_packs_epi32(r, zero), zero);
      const u32 bgr = u32(_mm_cvtsi128_si32(b));
      for (int k = 0; k < 3; ++k) planes[k * plane + size_t(y) * dw + x] = u8(bgr >> (8 * k));
    }
  }
}

}  // namespace

u8* CaptureThumbnailPlanes(u32* width, u32* height) {
  HostSurface* screen = GetSlotSurface(kSlotScreenImage);
  if (!screen) return nullptr;
  const i32 w = i32(screen->width * 0.121875), h = i32(screen->height * 0.121875);
  if (w <= 0 || h <= 0) return nullptr;
  if (screen->bitsPerPixel == 32) {
    // Straight from the screen into the planes.
    i32 pitch = 0;
    u8* planes = static_cast<u8*>(malloc(size_t(w) * h * 3));
    const u8* px = planes ? HostLockSurfaceRead(screen, &pitch) : nullptr;
    if (!px) {
      free(planes);
      return nullptr;
    }
    ReduceToPlanes(px, pitch, screen->width, screen->height, w, h, planes);
    HostUnlockSurface(screen);
    if (width) *width = u32(w);
    if (height) *height = u32(h);
    return planes;
  }
  HostSurface* tmp = HostCreateSurface(w, h, screen->bitsPerPixel);
  if (!tmp) return nullptr;
  Rect from{0, 0, screen->width, screen->height}, to{0, 0, w, h};
  SoftBlit(&from, tmp, screen, &to, nullptr, nullptr, GameSettings.UseFilt ? 1 : 0, 0);
  u8* planes = static_cast<u8*>(malloc(size_t(w) * h * 3));
  i32 pitch = 0;
  u8* px = planes ? HostLockSurface(tmp, &pitch) : nullptr;
  if (!px) {
    free(planes);
    HostDestroySurface(tmp);
    return nullptr;
  }
  const PixelFormat f = MakePixelFormat(tmp->bitsPerPixel);
  const int bytes = tmp->bitsPerPixel / 8;
  const size_t plane = size_t(w) * h;
  for (i32 y = 0; y < h; ++y)
    for (i32 x = 0; x < w; ++x) {
      u32 r, g, b;
      ReadPixel(f, bytes, px + size_t(y) * pitch + size_t(x) * bytes, &r, &g, &b);
      const size_t i = size_t(y) * w + x;
      planes[i] = u8(b);
      planes[plane + i] = u8(g);
      planes[2 * plane + i] = u8(r);
    }
  HostUnlockSurface(tmp);
  HostDestroySurface(tmp);
  if (width) *width = u32(w);
  if (height) *height = u32(h);
  return planes;
}

int CaptureThumbnail() {
  FreeThumbnail();
  ThumbnailPixels = CaptureThumbnailPlanes(nullptr, nullptr);
  return ThumbnailPixels ? 1 : 0;
}

void FreeThumbnail() {
  free(ThumbnailPixels);
  ThumbnailPixels = nullptr;
}
