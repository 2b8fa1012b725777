/*
 * Holds drawn frames as separate colour and mask buffers, then packs them into two pictures whose
 * frames match by index, size and position.
 */
#include "tools/demo_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/files/zel_writer.h"

DemoFrame::DemoFrame(int width, int height, int px, int py)
    : w(width), h(height), x(px), y(py), rgb(size_t(width) * height * 3, 0), mask(size_t(width) * height, 0) {}

void DemoFrame::Set(int i, int j, int r, int g, int b, int m) {
  if (i < 0 || j < 0 || i >= w || j >= h) return;
  u8* p = &rgb[(size_t(j) * w + i) * 3];
  // Only red is raised, so (0,0,0) is stored as (1,0,0); channels are not clamped, and u8 wraps
  // values outside 0-255.
  p[0] = u8(r < 1 && g < 1 && b < 1 ? 1 : r);
  p[1] = u8(g);
  p[2] = u8(b);
  mask[size_t(j) * w + i] = u8(m);
}

double RoundedOutside(double i, double j, double w, double h, double r) {
  // Distance past the inner rectangle, inset by r: with w 100 and r 8, i = 95 gives 4 and i = 50
  // gives 0, so the result never falls below -r.
  const double dx = std::max(std::max(r - i, i - (w - 1 - r)), 0.0);
  const double dy = std::max(std::max(r - j, j - (h - 1 - r)), 0.0);
  return std::sqrt(dx * dx + dy * dy) - r;
}

bool BuildDemoFrames(const std::vector<DemoFrame>& frames, std::vector<u8>* zel, std::vector<u8>* msk,
                     std::string* error) {
  std::vector<ZelWriteFrame> pictures, masks;
  for (const DemoFrame& f : frames) {
    pictures.push_back({u32(f.w), u32(f.h), f.x, f.y, 0, PlanesFromRgb(f.rgb.data(), u32(f.w), u32(f.h)), {}});
    masks.push_back({u32(f.w), u32(f.h), f.x, f.y, 0, f.mask, GreyPalette()});
  }
  // The masks are built only once the picture succeeds.
  return ZelBuild("ZELF", 24, pictures, zel, error) && ZelBuild("ZELF", 8, masks, msk, error);
}
