#include "tools/asset_demo_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"

DemoFrame::DemoFrame(int width, int height, int px, int py)
    : w(width), h(height), x(px), y(py), rgb(size_t(width) * height * 3, 0), mask(size_t(width) * height, 0) {}

void DemoFrame::Set(int i, int j, int r, int g, int b, int m) {
  if (i < 0 || j < 0 || i >= w || j >= h) return;
  u8* p = &rgb[(size_t(j) * w + i) * 3];
  p[0] = u8(r < 1 && g < 1 && b < 1 ? 1 : std::clamp(r, 0, 255));
  p[1] = u8(std::clamp(g, 0, 255));
  p[2] = u8(std::clamp(b, 0, 255));
  mask[size_t(j) * w + i] = u8(std::clamp(m, 0, 255));
}

double RoundedOutside(double i, double j, double w, double h, double r) {
  const double dx = std::max(std::max(r - i, i - (w - 1 - r)), 0.0);
  const double dy = std::max(std::max(r - j, j - (h - 1 - r)), 0.0);
  return std::sqrt(dx * dx + dy * dy) - r;
}

bool WriteDemoFile(const std::string& path, const std::vector<u8>& bytes) {
  return HostWriteFileAtomic(path, bytes.data(), bytes.size());
}

bool WriteDemoFrames(const std::string& dir, const std::string& stem, const std::vector<DemoFrame>& frames,
                     const char* who, const std::string& maskStem) {
  std::vector<ZelWriteFrame> pictures, masks;
  for (const DemoFrame& f : frames) {
    pictures.push_back({u32(f.w), u32(f.h), f.x, f.y, 0, PlanesFromRgb(f.rgb.data(), u32(f.w), u32(f.h)), {}});
    masks.push_back({u32(f.w), u32(f.h), f.x, f.y, 0, f.mask, GreyPalette()});
  }
  std::vector<u8> zel, msk;
  std::string error;
  if (!ZelBuild("ZELF", 24, pictures, &zel, &error) || !ZelBuild("ZELF", 8, masks, &msk, &error)) {
    fprintf(stderr, "%s: %s\n", who, error.c_str());
    return false;
  }
  const std::string m = maskStem.empty() ? stem : maskStem;
  return WriteDemoFile(dir + "/" + stem + ".zel", zel) && WriteDemoFile(dir + "/" + m + ".msk", msk);
}

bool WriteDemoHitMap(const std::string& path, int w, int h, const std::vector<u8>& bytes, const char* who) {
  std::vector<u8> out;
  std::string error;
  if (!ZelBuild("ZELF", 8, {{u32(w), u32(h), 0, 0, 0, bytes, GreyPalette()}}, &out, &error)) {
    fprintf(stderr, "%s: %s\n", who, error.c_str());
    return false;
  }
  return WriteDemoFile(path, out);
}
