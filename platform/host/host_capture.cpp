#include "platform/host/host_capture.h"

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

// Written beside its final name and renamed into place, as the PNG form is,
// so that a watcher never reads half a file.
int WritePpm(const char* path, const u8* rgb, i32 width, i32 height) {
  const std::string temp = std::string(path) + ".part";
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return 0;
  const size_t bytes = size_t(width) * size_t(height) * 3;
  bool ok = fprintf(f, "P6\n%d %d\n255\n", width, height) > 0 && fwrite(rgb, 1, bytes, f) == bytes;
  ok = fflush(f) == 0 && ok;
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(temp.c_str(), path) != 0) {
    remove(temp.c_str());
    return 0;
  }
  return 1;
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

int HostCaptureWrite(u32 frame, const u32* pixels, i32 width, i32 height, i32 pitchBytes) {
  if (Capture.folder.empty() || !pixels || width <= 0 || height <= 0) return 0;
  if (!HostMakeDirs(Capture.folder.c_str())) return 0;
  std::unique_ptr<u8[]> rgb(new (std::nothrow) u8[size_t(width) * size_t(height) * 3]);
  if (!rgb) return 0;
  for (i32 y = 0; y < height; ++y) {
    const u32* row = reinterpret_cast<const u32*>(reinterpret_cast<const u8*>(pixels) + size_t(y) * size_t(pitchBytes));
    u8* dst = rgb.get() + size_t(y) * size_t(width) * 3;
    for (i32 x = 0; x < width; ++x) {
      dst[x * 3 + 0] = u8(row[x] >> 16);
      dst[x * 3 + 1] = u8(row[x] >> 8);
      dst[x * 3 + 2] = u8(row[x]);
    }
  }
  char path[4096];
  HostCapturePath(frame, path, sizeof path);
  if (Capture.ppm) return WritePpm(path, rgb.get(), width, height);
  return HostWritePngRgb(path, rgb.get(), width, height, width * 3);
}
