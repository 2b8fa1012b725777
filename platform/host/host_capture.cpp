#include "platform/host/host_capture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_png.h"

namespace {

struct FrameRange {
  u32 first, last;
};

struct CaptureConfig {
  bool readEnvironment = false;
  std::vector<FrameRange> frames;
  std::string folder;
  bool ppm = false;
} Capture;

bool ParseNumber(const char*& p, u32* out) {
  if (*p < '0' || *p > '9') return false;
  u64 v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + u64(*p - '0');
    if (v > 0xFFFFFFFFull) return false;
    ++p;
  }
  *out = u32(v);
  return true;
}

// Rows are read and written a band at a time: a band stays in the cache
// between its reading, its conversion and its write, and no buffer of the
// whole frame has to be faulted in for one file.
constexpr i32 kBandRows = 16;

void RowsToRgb(const u32* pixels, i32 pitchBytes, i32 width, i32 rows, u8* rgb) {
  for (i32 y = 0; y < rows; ++y) {
    const u32* row = reinterpret_cast<const u32*>(reinterpret_cast<const u8*>(pixels) + size_t(y) * size_t(pitchBytes));
    u8* dst = rgb + size_t(y) * size_t(width) * 3;
    for (i32 x = 0; x < width; ++x) {
      const u32 v = row[x];
      dst[x * 3 + 0] = u8(v >> 16);
      dst[x * 3 + 1] = u8(v >> 8);
      dst[x * 3 + 2] = u8(v);
    }
  }
}

// Written beside its final name and renamed into place, as the PNG form is,
// so that a watcher never reads half a file.
int WritePpm(const char* path, i32 width, i32 height, HostCaptureReadRows read, void* context) {
  const size_t bandPixels = size_t(width) * size_t(kBandRows);
  std::unique_ptr<u32[]> band(new (std::nothrow) u32[bandPixels]);
  std::unique_ptr<u8[]> rgb(new (std::nothrow) u8[bandPixels * 3]);
  if (!band || !rgb) return 0;
  const std::string temp = std::string(path) + ".part";
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return 0;
  bool ok = fprintf(f, "P6\n%d %d\n255\n", width, height) > 0;
  for (i32 top = 0; ok && top < height; top += kBandRows) {
    const i32 rows = std::min(kBandRows, height - top);
    const size_t bytes = size_t(width) * size_t(rows) * 3;
    ok = read(context, top, rows, band.get(), width * 4);
    if (ok) {
      RowsToRgb(band.get(), width * 4, width, rows, rgb.get());
      ok = fwrite(rgb.get(), 1, bytes, f) == bytes;
    }
  }
  ok = fflush(f) == 0 && ok;
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(temp.c_str(), path) != 0) {
    remove(temp.c_str());
    return 0;
  }
  return 1;
}

int WritePng(const char* path, i32 width, i32 height, HostCaptureReadRows read, void* context) {
  std::unique_ptr<u32[]> band(new (std::nothrow) u32[size_t(width) * size_t(kBandRows)]);
  std::unique_ptr<u8[]> rgb(new (std::nothrow) u8[size_t(width) * size_t(height) * 3]);
  if (!band || !rgb) return 0;
  for (i32 top = 0; top < height; top += kBandRows) {
    const i32 rows = std::min(kBandRows, height - top);
    if (!read(context, top, rows, band.get(), width * 4)) return 0;
    RowsToRgb(band.get(), width * 4, width, rows, rgb.get() + size_t(top) * size_t(width) * 3);
  }
  return HostWritePngRgb(path, rgb.get(), width, height, width * 3);
}

}  // namespace

int HostCaptureConfigure(const char* spec) {
  Capture.frames.clear();
  Capture.folder.clear();
  if (!spec) return 0;
  const char* colon = strchr(spec, ':');
  if (!colon || colon[1] == '\0') return 0;
  std::vector<FrameRange> frames;
  const char* p = spec;
  while (p < colon) {
    FrameRange r{};
    if (!ParseNumber(p, &r.first)) return 0;
    r.last = r.first;
    if (*p == '-') {
      ++p;
      if (!ParseNumber(p, &r.last) || r.last < r.first) return 0;
    }
    frames.push_back(r);
    if (*p == ',') ++p;
    else if (p != colon) return 0;
  }
  Capture.frames = frames;
  Capture.folder = colon + 1;
  return frames.empty() ? 0 : 1;
}

void HostCaptureConfigureFromEnvironment() {
  if (Capture.readEnvironment) return;
  Capture.readEnvironment = true;
  const char* spec = getenv("KELTIVANE_CAPTURE");
  if (spec && *spec && !HostCaptureConfigure(spec))
    fprintf(stderr, "KELTIVANE_CAPTURE not understood (frames:folder, e.g. 1,5,10-12:/tmp/out): %s\n", spec);
  const char* format = getenv("KELTIVANE_CAPTURE_FORMAT");
  if (format && *format && strcmp(format, "ppm") != 0 && strcmp(format, "png") != 0)
    fprintf(stderr, "KELTIVANE_CAPTURE_FORMAT not understood (png or ppm): %s\n", format);
  Capture.ppm = format && strcmp(format, "ppm") == 0;
}

void HostCaptureSetPpm(bool ppm) { Capture.ppm = ppm; }

int HostCaptureWanted(u32 frame) {
  for (const FrameRange& r : Capture.frames)
    if (frame >= r.first && frame <= r.last) return 1;
  return 0;
}

void HostCapturePath(u32 frame, char* out, int outBytes) {
  if (!out || outBytes <= 0) return;
  if (Capture.folder.empty()) {
    out[0] = '\0';
    return;
  }
  snprintf(out, size_t(outBytes), "%s/frame_%06u.%s", Capture.folder.c_str(), frame, Capture.ppm ? "ppm" : "png");
}

int HostCaptureWriteRows(u32 frame, i32 width, i32 height, HostCaptureReadRows read, void* context) {
  if (Capture.folder.empty() || !read || width <= 0 || height <= 0 || width > (1 << 16) || height > (1 << 16))
    return 0;
  if (!HostMakeDirs(Capture.folder.c_str())) return 0;
  char path[4096];
  HostCapturePath(frame, path, sizeof path);
  return Capture.ppm ? WritePpm(path, width, height, read, context) : WritePng(path, width, height, read, context);
}
