/*
 * Recolours pictures and masks in place through 256-entry lookup tables, so the arithmetic runs
 * once per byte value and not once per pixel. A picture mode either fills the planes with one
 * value or picks a row of gamma and offset numbers; a mask mode picks a scale factor. Mode 17 has
 * an entry in both, so it can change a picture and its mask.
 */
#include "platform/files/image_tone.h"

#include <cmath>
#include <cstring>

namespace {

void GammaPlane(u8* plane, size_t n, int a) {
  if (a == 0) return;
  u8 lut[256];
  // A positive a gives an exponent below 1 and brightens, a negative one darkens; 0 and 255 stay
  // put. With a = 100 the exponent is 0.5 and 64 becomes 127; with a = -100 it is 2 and 64 becomes
  // 16.
  double power = std::pow(0.5, a / 100.0);
  for (int v = 0; v < 256; ++v) lut[v] = u8(int(255.0 * std::pow(v / 255.0, power)));
  for (size_t i = 0; i < n; ++i) plane[i] = lut[plane[i]];
}

struct ToneRow {
  int aRed, aGreen, aBlue, offset;
};

}  // namespace

void AdjustPlaneTone(u32 width, u32 height, int aRed, int aGreen, int aBlue, int offset, u8* planes) {
  size_t n = size_t(width) * height;
  GammaPlane(planes + 2 * n, n, aRed);
  GammaPlane(planes + n, n, aGreen);
  GammaPlane(planes, n, aBlue);
  if (offset == 0) return;
  u8 lut[256];
  for (int v = 0; v < 256; ++v) {
    int x = v + offset;
    // Clamped before the cast, which would otherwise wrap: 250 + 10 would become 4.
    lut[v] = u8(x < 0 ? 0 : x > 255 ? 255 : x);
  }
  for (size_t i = 0; i < 3 * n; ++i) planes[i] = lut[planes[i]];
}

void ApplyPictureTone(int toneMode, u32 width, u32 height, u8* planes) {
  static const ToneRow kRows[21] = {
      {0, 0, 0, 0},         // 0
      {0, 0, 0, -10},       // 1
      {15, 0, 0, 0},        // 2
      {40, 0, 0, 10},       // 3
      {0, 0, 10, -10},      // 4
      {0, 0, 25, -25},      // 5
      {0, 0, 25, -40},      // 6
      {0, 0, 10, -5},       // 7
      {0, 0, 15, -40},      // 8
      {0, 0, 0, 0},         // 9-13 act on masks only
      {0, 0, 0, 0},
      {0, 0, 0, 0},
      {0, 0, 0, 0},
      {0, 0, 0, 0},
      {0, 0, 0, 0},         // 14 black, below
      {0, 0, 0, 0},         // 15 white, below
      {0, 0, 20, 10},       // 16
      {40, 0, 0, 10},       // 17 as 3
      {-55, 100, -53, -40}, // 18
      {-55, 100, -53, -40}, // 19
      {-55, 100, -53, -40}, // 20
  };
  if (toneMode <= 0 || toneMode > 20) return;
  size_t n = size_t(width) * height * 3;
  if (toneMode == 14 || toneMode == 15) {
    memset(planes, toneMode == 14 ? 0 : 255, n);
    return;
  }
  const ToneRow& t = kRows[toneMode];
  AdjustPlaneTone(width, height, t.aRed, t.aGreen, t.aBlue, t.offset, planes);
}

void ApplyMaskTone(int toneMode, u32 width, u32 height, u8* plane) {
  double scale;
  switch (toneMode) {
    case 9: scale = 0.8; break;
    case 10: scale = 0.7; break;
    case 11: scale = 0.6; break;
    case 12: scale = 0.4; break;
    case 13: case 17: scale = 0.3; break;
    default: return;
  }
  u8 lut[256];
  // Truncates: 255 at 0.3 gives 76.
  for (int v = 0; v < 256; ++v) lut[v] = u8(int(v * scale));
  size_t n = size_t(width) * height;
  for (size_t i = 0; i < n; ++i) plane[i] = lut[plane[i]];
}
