// Chip pictures made by code, for the chip tests and the chip benchmark.
// Header-only so that the benchmarks, which do not link the test helpers,
// can use it too.
#pragma once
#include <vector>

#include "platform/files/zel_writer.h"

// A flat ARGB frame of a ".zom" file, placed at (x, y).
inline ZelWriteFrame FlatChipFrame(u32 w, u32 h, u32 argb, i32 x = 0, i32 y = 0) {
  ZelWriteFrame f{w, h, x, y, 0, {}, {}};
  std::vector<u8> rgba(size_t(w) * h * 4);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    rgba[i * 4] = u8(argb >> 16), rgba[i * 4 + 1] = u8(argb >> 8), rgba[i * 4 + 2] = u8(argb),
             rgba[i * 4 + 3] = u8(argb >> 24);
  }
  f.planes = PlanesFromRgba(rgba.data(), w, h);
  return f;
}
