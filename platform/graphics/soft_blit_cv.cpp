#include "platform/graphics/soft_blit_cv.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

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

}  // namespace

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
    const int interp = (dw > sw && dh > sh) ? cv::INTER_CUBIC : cv::INTER_AREA;
    cv::resize(in, out, cv::Size(dw, dh), 0, 0, interp);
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
    cv::warpAffine(in, out, m, cv::Size(dw, dh), interp, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    ImageToSurface(out, dst, dr, ch == 4 ? dstAlpha : nullptr);
  } catch (const cv::Exception&) {
    return 0;
  }
  return 1;
}
