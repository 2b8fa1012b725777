/*
 * Converts, stores and checks test pictures as packed 8-bit RGB, leaving the PNG work to the host
 * layer. A comparison resolves the reference path first, then either rewrites the reference or
 * reads it back and checks size before channels. Its failures leave through one lambda, which
 * saves the actual picture and fills the message. Captured PPM frames and XRGB pixels are brought
 * into the same packed layout, so they can be passed straight to the comparison.
 */
#include "png_compare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/host/host_files.h"
#include "platform/host/host_png.h"

bool WritePngRgb(const std::string& path, const std::vector<u8>& rgb, int width, int height) {
  // The casts widen before multiplying, so the product is not computed in int. A buffer longer
  // than the picture passes.
  if (rgb.size() < size_t(width) * size_t(height) * 3) return false;
  return HostWritePngRgb(path.c_str(), rgb.data(), width, height, width * 3) == 1;
}

bool ReadPngRgb(const std::string& path, std::vector<u8>* rgb, int* width, int* height) {
  return HostReadPngRgb(path.c_str(), rgb, width, height) == 1;
}

std::vector<u8> XrgbToRgb(const u32* pixels, int width, int height, int pitchBytes) {
  std::vector<u8> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped in bytes because the pitch may include padding; the output has none.
    const u32* row = reinterpret_cast<const u32*>(reinterpret_cast<const u8*>(pixels) + size_t(y) * pitchBytes);
    for (int x = 0; x < width; ++x) {
      u8* d = &rgb[(size_t(y) * width + x) * 3];
      d[0] = u8(row[x] >> 16);
      d[1] = u8(row[x] >> 8);
      d[2] = u8(row[x]);
    }
  }
  return rgb;
}

bool ComparePngWithTolerance(const std::vector<u8>& rgb, int width, int height, const std::string& refPath,
                             int tolerance, std::string* message) {
  std::string path = refPath;
  // Resolving against the source tree makes the result independent of the working directory the
  // test is run from.
  if (!path.empty() && path[0] != '/') path = std::string(KELT_SOURCE_DIR) + "/" + path;
  std::string name = path.substr(path.find_last_of('/') + 1);
  auto fail = [&](const std::string& why) {
    std::string outDir = std::string(KELT_BINARY_DIR) + "/test-output";
    HostMakeDirs(outDir);
    WritePngRgb(outDir + "/" + name, rgb, width, height);
    if (message) *message = why + " (picture written to " + outDir + "/" + name + ")";
    return false;
  };
  const char* update = getenv("KELTIVANE_UPDATE_REFS");
  // Only the exact value "1" updates; "0" or an empty value still compares.
  bool updating = update && strcmp(update, "1") == 0;
  if (updating) {
    size_t slash = path.find_last_of('/');
    HostMakeDirs(path.substr(0, slash));
    if (!WritePngRgb(path, rgb, width, height)) return fail("could not write reference " + path);
    return true;
  }
  std::vector<u8> ref;
  int rw = 0, rh = 0;
  if (!ReadPngRgb(path, &ref, &rw, &rh))
    return fail("reference " + path + " missing or unreadable; KELTIVANE_UPDATE_REFS=1 makes it");
  if (rw != width || rh != height)
    return fail("size " + std::to_string(width) + "x" + std::to_string(height) + " differs from reference " +
                std::to_string(rw) + "x" + std::to_string(rh));
  // Both buffers are indexed by the reference's size, so rgb must hold at least width x height x 3
  // bytes.
  for (size_t i = 0; i < ref.size(); ++i) {
    int d = std::abs(int(ref[i]) - int(rgb[i]));
    if (d > tolerance) {
      // For width 1280, i = 3845 gives pixel 1281 and channel 2, reported as pixel (1, 1), blue.
      size_t pixel = i / 3;
      char buf[160];
      snprintf(buf, sizeof buf, "pixel (%zu, %zu) channel %zu is %d, reference %d (tolerance %d)",
               pixel % size_t(width), pixel / size_t(width), i % 3, rgb[i], ref[i], tolerance);
      return fail(buf);
    }
  }
  return true;
}

bool ReadCapturedPpm(const std::string& path, std::vector<u8>* rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxValue = 0;
  if (!(in >> magic >> w >> h >> maxValue) || magic != "P6" || w != 1280 || h != 720 || maxValue != 255) return false;
  // The extraction of 255 stops before this character; left unread, it would shift every colour
  // byte by one.
  in.get();  // the one white-space character before the pixels
  rgb->resize(size_t(w) * h * 3);
  return bool(in.read(reinterpret_cast<char*>(rgb->data()), std::streamsize(rgb->size())));
}
