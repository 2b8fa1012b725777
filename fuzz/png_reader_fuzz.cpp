/*
 * Reads any bytes as a PNG stream; a read that reports no error must leave pixels that copy out
 * whole.
 */
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_stream.h"
#include "platform/files/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArcStream s;
  if (!OpenFuzzStream(data, size, &s)) return 0;
  PngImage img;
  ReadPngStream(&s, &img, 0);
  if (img.error == 0) {
    if (!img.pixels) abort();
    // No slack: a 2x2 image gets exactly 12 bytes, and the copy must accept that.
    std::vector<u8> planes(size_t(img.width) * img.height * 3);
    if (!CopyPngToPlanes(&img, planes.data(), planes.size())) abort();
  }
  // Reached after failed reads too.
  ClosePngImage(&img);
  ArcCloseEntry(&s);
  return 0;
}
