// A picture being drawn by the demo generators: 8-bit channels, rows
// top-down, written out as PNG.
#pragma once
#include <string>
#include <vector>

#include "platform/files/png_file.h"
#include "platform/host/kelt_types.h"

struct Image {
  int w, h, channels;
  std::vector<u8> px;
  Image(int width, int height, int ch) : w(width), h(height), channels(ch), px(size_t(width) * height * ch, 0) {}
  u8* At(int x, int y) { return &px[(size_t(y) * w + x) * channels]; }
};

inline u8 Clamp(double v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); }

// dir/name.png
inline bool WriteImage(const std::string& dir, const std::string& name, const Image& img) {
  return WritePngFile(dir + "/" + name + ".png", img.channels, u32(img.w), u32(img.h), img.px.data());
}
