#include "platform/graphics/soft_blit_cv.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

// Copies a rectangle of a 32-bit surface (bytes B, G, R, x) and its alpha
// plane into an interleaved image; parts outside the surface stay 0.
static void SurfaceToImage(const PixelAccess& s, const Rect& r, const u8* alpha, cv::Mat& img) {
  const int ch = img.channels();
  for (i32 y = 0; y < img.rows; ++y) {
    i64 sy = i64(r.top) + y;
    if (sy < 0 || sy >= s.height) continue;
    u8* out = img.ptr<u8>(y);
    const u8* row = s.pixels + size_t(sy) * s.pitch;
    const u8* arow = alpha ? alpha + size_t(sy) * s.width : nullptr;
    i64 x0 = std::max<i64>(0, -i64(r.left)), x1 = std::min<i64>(img.cols, i64(s.width) - r.left);
    for (i64 x = x0; x < x1; ++x) {
      const u8* p = row + size_t(r.left + x) * 4;
      u8* o = out + x * ch;
      o[0] = p[0];
      o[1] = p[1];
      o[2] = p[2];
      if (ch == 4) o[3] = arow ? arow[r.left + x] : 0;
    }
  }
}

// Writes an image back into a rectangle of a 32-bit surface (B, G, R, 0) and
// its alpha plane, skipping what lies outside the surface.
static void ImageToSurface(const cv::Mat& img, const PixelAccess& d, const Rect& r, u8* alpha) {
  const int ch = img.channels();
  for (i32 y = 0; y < img.rows; ++y) {
    i64 dy = i64(r.top) + y;
    if (dy < 0 || dy >= d.height) continue;
    const u8* in = img.ptr<u8>(y);
    u8* row = d.pixels + size_t(dy) * d.pitch;
    u8* arow = alpha ? alpha + size_t(dy) * d.width : nullptr;
    i64 x0 = std::max<i64>(0, -i64(r.left)), x1 = std::min<i64>(img.cols, i64(d.width) - r.left);
    for (i64 x = x0; x < x1; ++x) {
      u8* p = row + size_t(r.left + x) * 4;
      const u8* q = in + x * ch;
      p[0] = q[0];
      p[1] = q[1];
      p[2] = q[2];
      p[3] = 0;
      if (ch == 4 && arow) arow[r.left + x] = q[3];
    }
  }
}

u32 CvScaleRect(const PixelAccess& src, const Rect& sr, const u8* srcAlpha, const PixelAccess& dst, const Rect& dr,
                u8* dstAlpha) {
  const int ch = (srcAlpha && dstAlpha) ? 4 : 3;
  const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  try {
    cv::Mat in(sh, sw, CV_8UC(ch), cv::Scalar::all(0));
    SurfaceToImage(src, sr, ch == 4 ? srcAlpha : nullptr, in);
    cv::Mat out;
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
    cv::Mat in(src.height, src.width, CV_8UC(ch), cv::Scalar::all(0));
    SurfaceToImage(src, Rect{0, 0, src.width, src.height}, ch == 4 ? srcAlpha : nullptr, in);
    // The matrix is kept in single precision, as the picture's rotation
    // always was, so that edge pixels land where they always landed.
    cv::Mat m;
    cv::getRotationMatrix2D(cv::Point2f(float(srcCentreX), float(srcCentreY)), angle, scale).convertTo(m, CV_32F);
    cv::Mat shift = cv::Mat::zeros(2, 3, CV_32F);
    shift.at<float>(0, 2) = float(dstCentreX - scale * srcCentreX - 0.5 * src.width * (1.0 - scale));
    shift.at<float>(1, 2) = float(dstCentreY - scale * srcCentreY - 0.5 * src.height * (1.0 - scale));
    cv::add(m, shift, m);
    cv::Mat out;
    const int interp = scale >= 1.0 ? cv::INTER_CUBIC : cv::INTER_AREA;
    cv::warpAffine(in, out, m, cv::Size(dw, dh), interp, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    ImageToSurface(out, dst, dr, ch == 4 ? dstAlpha : nullptr);
  } catch (const cv::Exception&) {
    return 0;
  }
  return 1;
}
