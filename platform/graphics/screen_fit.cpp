#include "platform/graphics/screen_fit.h"

#include <cmath>
#include <cstring>

ScreenFit* ScreenFitObject = nullptr;

namespace {

// The scale factors are single-precision products of single-precision
// constants; everything else is double. This decides the truncations at exact
// boundaries (at scale 1 a point converts back to itself).
const float kInvGameWidth = 1.0f / 1280.0f;
const float kInvGameHeight = 1.0f / 720.0f;

void SetCorners(ScreenFit* f, double left, double top, double right, double bottom) {
  f->quad[0] = {float(left), float(top), 0, 0};
  f->quad[1] = {float(right), float(top), 0, 0};
  f->quad[2] = {float(right), float(bottom), 0, 0};
  f->quad[3] = {float(left), float(bottom), 0, 0};
}

// Truncates toward zero; out-of-range values saturate instead of overflowing.
int TruncToInt(double v) {
  if (!(v > -2e9)) return v != v ? 0 : -2000000000;
  if (v > 2e9) return 2000000000;
  return int(std::trunc(v));
}

int CutX(const ScreenFit* f) { return f->mode == kScaleFillCut ? f->source.left : 0; }
int CutY(const ScreenFit* f) { return f->mode == kScaleFillCut ? f->source.top : 0; }

// The scales of the conversions: the quad's size truncated to whole pixels.
void Scales(const ScreenFit* f, double* sx, double* sy) {
  *sx = float(std::trunc(double(f->quad[2].x) - double(f->quad[0].x))) * kInvGameWidth;
  *sy = float(std::trunc(double(f->quad[2].y) - double(f->quad[0].y))) * kInvGameHeight;
  if (f->mode == kScaleFillCut) {
    if (CutX(f) != 0) *sx = *sy;
    else *sy = *sx;
  }
}

}  // namespace

ScreenFit* CreateScreenFit(int mode, int screenWidth, int screenHeight, int backWidth, int backHeight) {
  auto* f = new ScreenFit{};
  f->mode = (mode >= 0 && mode <= 3) ? mode : kScaleStretch;
  f->screenWidth = screenWidth;
  f->screenHeight = screenHeight;
  f->backWidth = backWidth;
  f->backHeight = backHeight;
  UpdateScaleQuad(f);
  return f;
}

void DestroyScreenFit(ScreenFit* fit) { delete fit; }

void UpdateScaleQuad(ScreenFit* f) {
  if (!f) return;
  memset(f->quad, 0, sizeof f->quad);
  f->source = Rect{0, 0, kGameWidth, kGameHeight};
  const double W = f->screenWidth, H = f->screenHeight;
  // A window of no size shows nothing; keep a picture-sized quad so that the
  // conversions never divide by zero.
  if (f->screenWidth <= 0 || f->screenHeight <= 0) {
    SetCorners(f, 0, 0, kGameWidth, kGameHeight);
    return;
  }
  if (f->mode == kScaleUnscaled) {
    double cx = (W - kGameWidth) * 0.5, cy = (H - kGameHeight) * 0.5;
    SetCorners(f, cx, cy, cx + kGameWidth, cy + kGameHeight);
  } else {
    // 1280:720 reduced by their greatest common divisor (80).
    const double stepW = 16, stepH = 9;
    double h = f->mode == kScaleKeepAspect ? W / stepW * stepH : H;
    if (H < h) {
      double w = stepW * H / stepH;
      double cx = (W - w) * 0.5;
      SetCorners(f, cx, 0, cx + w, H);
    } else {
      double cy = f->mode == kScaleKeepAspect ? (H - h) * 0.5 : 0;
      SetCorners(f, 0, cy, W, cy + h);
    }
  }
  // Half a picture pixel towards the top-left, so that at scale 1 a window
  // point converts back to itself.
  const double shiftX = 0.5 * kGameWidth / W, shiftY = 0.5 * kGameHeight / H;
  for (ScreenFitVertex& v : f->quad) {
    v.x = float(double(v.x) - shiftX);
    v.y = float(double(v.y) - shiftY);
  }
  if (f->mode == kScaleFillCut) {
    double s = float(H) * kInvGameHeight;
    if (W < kGameWidth * s) {
      int cutX = int(std::trunc((kGameWidth * s - W) * 0.5 / s));
      f->source = Rect{cutX, 0, kGameWidth - cutX, kGameHeight};
    } else if (W > kGameWidth * s) {
      double t = float(W) * kInvGameWidth;
      int cutY = int(std::trunc((kGameHeight * t - H) * 0.5 / t));
      f->source = Rect{0, cutY, kGameWidth, kGameHeight - cutY};
    }
  }
}

void CycleScaleMode() {
  ScreenFit* f = ScreenFitObject;
  if (!f) return;
  if (f->screenWidth == kGameWidth && f->screenHeight == kGameHeight) return;
  if (f->screenHeight > 0 && double(f->screenWidth) / double(f->screenHeight) == 16.0 / 9.0) {
    // At 16:9 the scaled modes look alike: only scaled and unscaled differ.
    f->mode = f->mode == kScaleUnscaled ? kScaleStretch : kScaleUnscaled;
  } else {
    f->mode = (f->mode + 1) % 4;
  }
  UpdateScaleQuad(f);
}

void FitWindowToGamePoint(const ScreenFit* f, int* x, int* y) {
  if (!f || !x || !y) return;
  double sx, sy;
  Scales(f, &sx, &sy);
  if (sx <= 0 || sy <= 0) return;
  int gx = TruncToInt((*x - double(f->quad[0].x)) / sx - 0.5);
  int gy = TruncToInt((*y - double(f->quad[0].y)) / sy - 0.5);
  if (f->mode == kScaleFillCut) {
    if (CutX(f) != 0) gx += CutX(f);
    else gy += CutY(f);
  }
  *x = gx;
  *y = gy;
}

void FitGameToWindowPoint(const ScreenFit* f, int* x, int* y) {
  if (!f || !x || !y) return;
  double sx, sy;
  Scales(f, &sx, &sy);
  int gx = *x, gy = *y;
  if (f->mode == kScaleFillCut) {
    if (CutX(f) != 0) gx -= CutX(f);
    else gy -= CutY(f);
  }
  *x = TruncToInt(sx * gx + double(f->quad[0].x));
  *y = TruncToInt(sy * gy + double(f->quad[0].y));
}

void WindowToGamePoint(int* x, int* y) { FitWindowToGamePoint(ScreenFitObject, x, y); }
void GameToWindowPoint(int* x, int* y) { FitGameToWindowPoint(ScreenFitObject, x, y); }
