#include "platform/graphics/soft_blit_cv.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/row_workers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The library's own worker threads cost more than they save on sprite-sized
// pictures, and the frame is meant to fit on one core.
void UseOneThread() {
  static const bool once = [] {
    cv::setNumThreads(1);
    return true;
  }();
  (void)once;
}

// Working pictures kept between calls and only ever grown: sprites turned or
// scaled every frame of a tween would otherwise allocate (and fault in) fresh
// pages each time, as their sizes differ from call to call.
struct CvBuffers {
  std::vector<u8> in, out;
};

CvBuffers& Buffers() {
  static thread_local CvBuffers b;
  return b;
}

// An image header of rows x cols over buf, grown when too small.
cv::Mat ImageOver(std::vector<u8>& buf, int rows, int cols, int channels) {
  const size_t bytes = size_t(rows) * size_t(cols) * size_t(channels);
  if (buf.size() < bytes) buf.resize(bytes);
  return cv::Mat(rows, cols, CV_8UC(channels), buf.data());
}

bool Inside(const Rect& r, i32 width, i32 height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

// Pixels B, G, R, x and their alpha bytes into B, G, R, A words.
void JoinRow(const u8* p, const u8* a, u32* o, i64 n) {
  i64 x = 0;
#if defined(__SSE2__)
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), zero = _mm_setzero_si128();
  for (; x + 4 <= n; x += 4) {
    int a4;
    memcpy(&a4, a + x, 4);
    const __m128i a16 = _mm_unpacklo_epi8(zero, _mm_cvtsi32_si128(a4));
    const __m128i a32 = _mm_unpacklo_epi16(zero, a16);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), _mm_or_si128(_mm_and_si128(v, rgb), a32));
  }
#endif
  for (; x < n; ++x) {
    u32 v;
    memcpy(&v, p + x * 4, 4);
    o[x] = (v & 0x00FFFFFFu) | (u32(a[x]) << 24);
  }
}

// B, G, R, A words back into pixels B, G, R, 0 and (when a is set) alpha bytes.
void SplitRow(const u32* q, u8* p, u8* a, i64 n) {
  i64 x = 0;
#if defined(__SSE2__)
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  for (; x + 4 <= n; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x * 4), _mm_and_si128(v, rgb));
    if (a) {
      const __m128i t = _mm_srli_epi32(v, 24);
      const __m128i b = _mm_packus_epi16(_mm_packs_epi32(t, t), t);
      const int a4 = _mm_cvtsi128_si32(b);
      memcpy(a + x, &a4, 4);
    }
  }
#endif
  for (; x < n; ++x) {
    const u32 v = q[x] & 0x00FFFFFFu;
    memcpy(p + x * 4, &v, 4);
    if (a) a[x] = u8(q[x] >> 24);
  }
}

// Copies a rectangle of a 32-bit surface (bytes B, G, R, x) and its alpha
// plane into an interleaved image; parts outside the surface stay 0.
void SurfaceToImage(const PixelAccess& s, const Rect& r, const u8* alpha, cv::Mat& img) {
  const int ch = img.channels();
  if (!Inside(r, s.width, s.height)) img.setTo(cv::Scalar::all(0));
  for (i32 y = 0; y < img.rows; ++y) {
    i64 sy = i64(r.top) + y;
    if (sy < 0 || sy >= s.height) continue;
    u8* out = img.ptr<u8>(y);
    const u8* row = s.pixels + size_t(sy) * s.pitch;
    const u8* arow = alpha ? alpha + size_t(sy) * s.width : nullptr;
    i64 x0 = std::max<i64>(0, -i64(r.left)), x1 = std::min<i64>(img.cols, i64(s.width) - r.left);
    if (x1 <= x0) continue;
    const u8* p = row + size_t(r.left + x0) * 4;
    if (ch == 4) {
      u32* o = reinterpret_cast<u32*>(out) + x0;
      const u8* a = arow ? arow + r.left + x0 : nullptr;
      const i64 n = x1 - x0;
      if (a) {
        JoinRow(p, a, o, n);
      } else {
        for (i64 x = 0; x < n; ++x) {
          u32 v;
          memcpy(&v, p + x * 4, 4);
          o[x] = v & 0x00FFFFFFu;
        }
      }
    } else {
      u8* o = out + x0 * 3;
      for (i64 x = x0; x < x1; ++x, p += 4, o += 3) {
        o[0] = p[0];
        o[1] = p[1];
        o[2] = p[2];
      }
    }
  }
}

// Writes an image back into a rectangle of a 32-bit surface (B, G, R, 0) and
// its alpha plane, skipping what lies outside the surface.
void ImageToSurface(const cv::Mat& img, const PixelAccess& d, const Rect& r, u8* alpha) {
  const int ch = img.channels();
  for (i32 y = 0; y < img.rows; ++y) {
    i64 dy = i64(r.top) + y;
    if (dy < 0 || dy >= d.height) continue;
    const u8* in = img.ptr<u8>(y);
    u8* row = d.pixels + size_t(dy) * d.pitch;
    u8* arow = alpha ? alpha + size_t(dy) * d.width : nullptr;
    i64 x0 = std::max<i64>(0, -i64(r.left)), x1 = std::min<i64>(img.cols, i64(d.width) - r.left);
    if (x1 <= x0) continue;
    u8* p = row + size_t(r.left + x0) * 4;
    const i64 n = x1 - x0;
    if (ch == 4) {
      SplitRow(reinterpret_cast<const u32*>(in) + x0, p, arow ? arow + r.left + x0 : nullptr, n);
    } else {
      const u8* q = in + x0 * 3;
      for (i64 x = 0; x < n; ++x, p += 4, q += 3) {
        p[0] = q[0];
        p[1] = q[1];
        p[2] = q[2];
        p[3] = 0;
      }
    }
  }
}

// The four weights of a cubic (a = -0.75) at fraction t, in 1/2048ths, as
// the library's cubic resize rounds them.
void CubicWeights(float t, i16 w[4]) {
  const float a = -0.75f;
  float c[4];
  c[0] = ((a * (t + 1) - 5 * a) * (t + 1) + 8 * a) * (t + 1) - 4 * a;
  c[1] = ((a + 2) * t - (a + 3)) * t * t + 1;
  c[2] = ((a + 2) * (1 - t) - (a + 3)) * (1 - t) * (1 - t) + 1;
  c[3] = 1.f - c[0] - c[1] - c[2];
  for (int k = 0; k < 4; ++k) w[k] = i16(std::clamp(std::lrint(c[k] * 2048.0f), -32768L, 32767L));
}

// Where output position d of n samples over a source of m falls: the first
// source sample of its four (before the one to the left) and their weights.
void CubicTaps(int n, int m, std::vector<int>& first, std::vector<i16>& weights) {
  const double scale = 1.0 / (double(n) / m);
  first.resize(size_t(n));
  weights.resize(size_t(n) * 4);
  for (int d = 0; d < n; ++d) {
    float f = float((d + 0.5) * scale - 0.5);
    const int s = int(std::floor(f));
    f -= float(s);
    first[size_t(d)] = s - 1;
    CubicWeights(f, &weights[size_t(d) * 4]);
  }
}

// One source row resampled across: per output pixel and channel, the sum of
// four neighbours (clamped at the edges) times their weights.
void CubicRowAcross(const u8* src, int sw, int cn, const std::vector<int>& first, const std::vector<i16>& w,
                    i32* out, int dw) {
  for (int dx = 0; dx < dw; ++dx) {
    const i16* k = &w[size_t(dx) * 4];
    const int f = first[size_t(dx)];
    i32* o = out + dx * cn;
#if defined(__SSE2__)
    if (cn == 4 && f >= 0 && f + 3 < sw) {
      // Four whole pixels in one load; each channel's pairs of neighbours
      // side by side, multiplied and summed in one step.
      const __m128i zero = _mm_setzero_si128();
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + f * 4));
      const __m128i p01 = _mm_unpacklo_epi8(v, zero), p23 = _mm_unpackhi_epi8(v, zero);
      const __m128i a = _mm_unpacklo_epi16(p01, _mm_srli_si128(p01, 8));
      const __m128i b = _mm_unpacklo_epi16(p23, _mm_srli_si128(p23, 8));
      const __m128i k01 = _mm_set1_epi32(i32(u32(u16(k[0])) | u32(u16(k[1])) << 16));
      const __m128i k23 = _mm_set1_epi32(i32(u32(u16(k[2])) | u32(u16(k[3])) << 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_add_epi32(_mm_madd_epi16(a, k01), _mm_madd_epi16(b, k23)));
      continue;
    }
#endif
    int at[4];
    for (int j = 0; j < 4; ++j) at[j] = std::clamp(f + j, 0, sw - 1) * cn;
    for (int c = 0; c < cn; ++c)
      o[c] = src[at[0] + c] * k[0] + src[at[1] + c] * k[1] + src[at[2] + c] * k[2] + src[at[3] + c] * k[3];
  }
}

// Four resampled rows weighed down into one output row. Runs of eight
// values go through single-precision arithmetic and the rest through fixed
// point, exactly as the library does, so that every byte is the library's.
void CubicRowDown(const i32* const r[4], const i16 b[4], u8* out, int n) {
  const float unit = 1.f / (2048 * 2048);
  const float f0 = b[0] * unit, f1 = b[1] * unit, f2 = b[2] * unit, f3 = b[3] * unit;
  const int runs = n - n % 8;
  int x = 0;
#if defined(__SSE2__)
  const __m128 v0 = _mm_set1_ps(f0), v1 = _mm_set1_ps(f1), v2 = _mm_set1_ps(f2), v3 = _mm_set1_ps(f3);
  auto four = [&](int i) {
    const __m128 s0 = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r[0] + i)));
    const __m128 s1 = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r[1] + i)));
    const __m128 s2 = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r[2] + i)));
    const __m128 s3 = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r[3] + i)));
    const __m128 sum = _mm_add_ps(_mm_mul_ps(s0, v0),
                                  _mm_add_ps(_mm_mul_ps(s1, v1), _mm_add_ps(_mm_mul_ps(s2, v2), _mm_mul_ps(s3, v3))));
    return _mm_cvtps_epi32(sum);
  };
  for (; x < runs; x += 8) {
    const __m128i w = _mm_packs_epi32(four(x), four(x + 4));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(w, w));
  }
#endif
  for (; x < runs; ++x) {
    const float sum = float(r[0][x]) * f0 + (float(r[1][x]) * f1 + (float(r[2][x]) * f2 + float(r[3][x]) * f3));
    out[x] = u8(std::clamp<long>(std::lrint(sum), 0, 255));
  }
  for (; x < n; ++x) {
    const i64 sum = i64(r[0][x]) * b[0] + i64(r[1][x]) * b[1] + i64(r[2][x]) * b[2] + i64(r[3][x]) * b[3];
    out[x] = u8(std::clamp<i64>((sum + (1 << 21)) >> 22, 0, 255));
  }
}

// Where each output row and column of a cubic resize reads, and with what
// weights: made once, read by every band of rows.
struct CubicPlan {
  std::vector<int> xFirst, yFirst;
  std::vector<i16> xWeights, yWeights;
};

void PlanCubic(CubicPlan& plan, int sw, int sh, int dw, int dh) {
  CubicTaps(dw, sw, plan.xFirst, plan.xWeights);
  CubicTaps(dh, sh, plan.yFirst, plan.yWeights);
}

// Output rows [y0, y1) of a cubic resize. Each row depends only on the
// source, so bands made on different threads join into the whole picture.
void ResizeCubicRows(const CubicPlan& plan, const u8* src, int sw, int sh, size_t srcStep, u8* dst, int dw,
                     size_t dstStep, int cn, int y0, int y1) {
  static thread_local std::vector<i32> rows;
  // Four resampled rows, each kept for as long as the next output rows need
  // it: row sy lives in slot sy % 4.
  const size_t width = size_t(dw) * cn;
  rows.resize(width * 4);
  int held[4] = {-1, -1, -1, -1};
  for (int dy = y0; dy < y1; ++dy) {
    const i32* r[4];
    for (int k = 0; k < 4; ++k) {
      const int sy = std::clamp(plan.yFirst[size_t(dy)] + k, 0, sh - 1), slot = sy % 4;
      i32* row = rows.data() + width * size_t(slot);
      if (held[slot] != sy) {
        CubicRowAcross(src + size_t(sy) * srcStep, sw, cn, plan.xFirst, plan.xWeights, row, dw);
        held[slot] = sy;
      }
      r[k] = row;
    }
    CubicRowDown(r, &plan.yWeights[size_t(dy) * 4], dst + size_t(dy) * dstStep, int(width));
  }
}

// Rows of output shared out between the threads at a time: small enough
// that a worker starting late still finds work. A band of the cubic resize
// first resamples the three source rows above its own, so its bands are
// longer.
constexpr i32 kBandRows = 16, kCubicBandRows = 48;

// The library's affine warp, in the library's own fixed point: per output
// pixel, where it reads in the source (whole pixels and a 1/32 fraction each
// way) from the inverse of the matrix, then the library's remap over those
// places. The places of a row depend only on its index, so rows can be made
// in bands on any thread and still give the library's bytes.
struct WarpPlan {
  double inverse[6];
  std::vector<int> dx, dy;  // a column's step from a row's start, in 1/1024ths
  int interpolation;
};

constexpr int kWarpBits = 10, kTabBits = 5;

void PlanWarp(WarpPlan& plan, const double m[6], int dw, int interpolation) {
  double* M = plan.inverse;
  double d = m[0] * m[4] - m[1] * m[3];
  d = d != 0 ? 1.0 / d : 0;
  M[0] = m[4] * d;
  M[1] = -m[1] * d;
  M[3] = -m[3] * d;
  M[4] = m[0] * d;
  M[2] = -M[0] * m[2] - M[1] * m[5];
  M[5] = -M[3] * m[2] - M[4] * m[5];
  plan.dx.resize(size_t(dw));
  plan.dy.resize(size_t(dw));
  for (int x = 0; x < dw; ++x) {
    plan.dx[size_t(x)] = cv::saturate_cast<int>(M[0] * x * (1 << kWarpBits));
    plan.dy[size_t(x)] = cv::saturate_cast<int>(M[3] * x * (1 << kWarpBits));
  }
  // The library warps with INTER_AREA as with INTER_LINEAR.
  plan.interpolation = interpolation == cv::INTER_AREA ? cv::INTER_LINEAR : interpolation;
}

void WarpRows(const WarpPlan& plan, const cv::Mat& in, cv::Mat& out, int y0, int y1) {
  static thread_local std::vector<i16> places;
  static thread_local std::vector<u16> fractions;
  const int w = out.cols, h = y1 - y0;
  if (w <= 0 || h <= 0) return;
  places.resize(size_t(w) * h * 2);
  fractions.resize(size_t(w) * h);
  const double* M = plan.inverse;
  const int half = (1 << kWarpBits) >> (kTabBits + 1), tab = (1 << kTabBits) - 1;
  for (int y = y0; y < y1; ++y) {
    const int x0 = cv::saturate_cast<int>((M[1] * y + M[2]) * (1 << kWarpBits)) + half;
    const int yy0 = cv::saturate_cast<int>((M[4] * y + M[5]) * (1 << kWarpBits)) + half;
    i16* xy = places.data() + size_t(y - y0) * w * 2;
    u16* f = fractions.data() + size_t(y - y0) * w;
    for (int x = 0; x < w; ++x) {
      const int X = (x0 + plan.dx[size_t(x)]) >> (kWarpBits - kTabBits);
      const int Y = (yy0 + plan.dy[size_t(x)]) >> (kWarpBits - kTabBits);
      xy[x * 2] = cv::saturate_cast<i16>(X >> kTabBits);
      xy[x * 2 + 1] = cv::saturate_cast<i16>(Y >> kTabBits);
      f[x] = u16((Y & tab) * (tab + 1) + (X & tab));
    }
  }
  const cv::Mat xy(h, w, CV_16SC2, places.data()), f(h, w, CV_16UC1, fractions.data());
  cv::Mat part = out.rowRange(y0, y1);
  cv::remap(in, part, xy, f, plan.interpolation, cv::BORDER_CONSTANT, cv::Scalar::all(0));
}

}  // namespace

void ResizeCubic8(const u8* src, int sw, int sh, size_t srcStep, u8* dst, int dw, int dh, size_t dstStep, int cn) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || cn <= 0) return;
  if (sw == dw && sh == dh) {
    for (int y = 0; y < dh; ++y) memcpy(dst + size_t(y) * dstStep, src + size_t(y) * srcStep, size_t(dw) * cn);
    return;
  }
  static thread_local CubicPlan plan;
  PlanCubic(plan, sw, sh, dw, dh);
  ResizeCubicRows(plan, src, sw, sh, srcStep, dst, dw, dstStep, cn, 0, dh);
}

void WarpAffine8(const u8* src, int sw, int sh, size_t srcStep, u8* dst, int dw, int dh, size_t dstStep, int cn,
                 const double matrix[6], int interpolation) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || cn < 1 || cn > 4 || !matrix) return;
  const cv::Mat in(sh, sw, CV_8UC(cn), const_cast<u8*>(src), srcStep);
  cv::Mat out(dh, dw, CV_8UC(cn), dst, dstStep);
  WarpPlan plan;
  PlanWarp(plan, matrix, dw, interpolation);
  ForSharedRowBands(dh, kBandRows, [&](i32 y0, i32 y1) { WarpRows(plan, in, out, y0, y1); });
}

u32 CvScaleRect(const PixelAccess& src, const Rect& sr, const u8* srcAlpha, const PixelAccess& dst, const Rect& dr,
                u8* dstAlpha) {
  const int ch = (srcAlpha && dstAlpha) ? 4 : 3;
  const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  try {
    UseOneThread();
    cv::Mat in = ImageOver(Buffers().in, sh, sw, ch);
    cv::Mat out = ImageOver(Buffers().out, dh, dw, ch);
    SurfaceToImage(src, sr, ch == 4 ? srcAlpha : nullptr, in);
    if (dw > sw && dh > sh) {
      // Bands of rows on the picture-job workers, each written back as it is made.
      // The workers read this thread's plan (a name of a thread's own would
      // reach their own).
      static thread_local CubicPlan own;
      CubicPlan& plan = own;
      PlanCubic(plan, sw, sh, dw, dh);
      ForSharedRowBands(dh, kCubicBandRows, [&](i32 y0, i32 y1) {
        ResizeCubicRows(plan, in.data, sw, sh, in.step, out.data, dw, out.step, ch, y0, y1);
        ImageToSurface(out.rowRange(y0, y1), dst, Rect{dr.left, dr.top + y0, dr.right, dr.top + y1},
                       ch == 4 ? dstAlpha : nullptr);
      });
      return 1;
    }
    cv::resize(in, out, cv::Size(dw, dh), 0, 0, cv::INTER_AREA);
    ImageToSurface(out, dst, dr, ch == 4 ? dstAlpha : nullptr);
  } catch (const cv::Exception&) {
    return 0;
  }
  return 1;
}

u32 CvRotate(const PixelAccess& src, const u8* srcAlpha, const PixelAccess& dst, const Rect& dr, u8* dstAlpha,
             double scale, double angle, double dstCentreX, double dstCentreY, double srcCentreX,
             double srcCentreY) {
  const int ch = (srcAlpha && dstAlpha) ? 4 : 3;
  const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  try {
    UseOneThread();
    cv::Mat in = ImageOver(Buffers().in, src.height, src.width, ch);
    cv::Mat out = ImageOver(Buffers().out, dh, dw, ch);
    SurfaceToImage(src, Rect{0, 0, src.width, src.height}, ch == 4 ? srcAlpha : nullptr, in);
    // The matrix is kept in single precision, as the picture's rotation
    // always was, so that edge pixels land where they always landed.
    cv::Mat m;
    cv::getRotationMatrix2D(cv::Point2f(float(srcCentreX), float(srcCentreY)), angle, scale).convertTo(m, CV_32F);
    cv::Mat shift = cv::Mat::zeros(2, 3, CV_32F);
    shift.at<float>(0, 2) = float(dstCentreX - scale * srcCentreX - 0.5 * src.width * (1.0 - scale));
    shift.at<float>(1, 2) = float(dstCentreY - scale * srcCentreY - 0.5 * src.height * (1.0 - scale));
    cv::add(m, shift, m);
    const int interp = scale >= 1.0 ? cv::INTER_CUBIC : cv::INTER_AREA;
    double matrix[6];
    for (int i = 0; i < 6; ++i) matrix[i] = double(m.at<float>(i / 3, i % 3));
    WarpPlan plan;
    PlanWarp(plan, matrix, dw, interp);
    ForSharedRowBands(dh, kBandRows, [&](i32 y0, i32 y1) {
      WarpRows(plan, in, out, y0, y1);
      ImageToSurface(out.rowRange(y0, y1), dst, Rect{dr.left, dr.top + y0, dr.right, dr.top + y1},
                     ch == 4 ? dstAlpha : nullptr);
    });
  } catch (const cv::Exception&) {
    return 0;
  }
  return 1;
}
