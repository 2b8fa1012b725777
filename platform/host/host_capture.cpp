#include "platform/host/host_capture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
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

// ---- sound ------------------------------------------------------------------

namespace {

constexpr u32 kWavHeaderBytes = 44;
constexpr u32 kWavChannels = 2;
constexpr u32 kWavFrameBytes = kWavChannels * 2;
// The data size is a 32-bit field that also has the rest of the header
// behind it in the RIFF size.
constexpr u64 kWavMaxDataBytes = 0xFFFFFFFFull - (kWavHeaderBytes - 8);

struct SoundCaptureFile {
  std::mutex lock;  // the mixer may render on a thread of its own
  bool readEnvironment = false;
  FILE* file = nullptr;
  std::string path;
  u32 rate = 0;
  u64 frames = 0;
  bool dirty = false;  // frames written since the header was last completed
} SoundCapture;

void PutLe16(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
void PutLe32(u8* p, u32 v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

void WavHeader(u8 (&h)[kWavHeaderBytes], u32 rate, u64 frames) {
  const u32 data = u32(frames * kWavFrameBytes);
  std::memcpy(h, "RIFF", 4);
  PutLe32(h + 4, data + kWavHeaderBytes - 8);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);  // the size of the plain PCM format block
  PutLe16(h + 20, 1);   // PCM
  PutLe16(h + 22, kWavChannels);
  PutLe32(h + 24, rate);
  PutLe32(h + 28, rate * kWavFrameBytes);
  PutLe16(h + 32, kWavFrameBytes);
  PutLe16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, data);
}

// Caller holds the lock. The file stays as far as it was written and
// completed; capture goes off.
void FailCapture(const char* what) {
  fprintf(stderr, "KELTIVANE_SOUND_CAPTURE: %s %s failed (%s); the sound capture stops here\n", what,
          SoundCapture.path.c_str(), strerror(errno));
  fclose(SoundCapture.file);
  SoundCapture.file = nullptr;
}

// Caller holds the lock.
bool CompleteHeader() {
  if (!SoundCapture.file) return false;
  u8 h[kWavHeaderBytes];
  WavHeader(h, SoundCapture.rate, SoundCapture.frames);
  const long end = long(kWavHeaderBytes + SoundCapture.frames * kWavFrameBytes);
  if (fseek(SoundCapture.file, 0, SEEK_SET) != 0 || fwrite(h, 1, sizeof h, SoundCapture.file) != sizeof h ||
      fseek(SoundCapture.file, end, SEEK_SET) != 0 || fflush(SoundCapture.file) != 0) {
    FailCapture("completing");
    return false;
  }
  SoundCapture.dirty = false;
  return true;
}

// Caller holds the lock.
void WriteFrames(const i16* samples, u64 frames) {
  if (!SoundCapture.file || !frames) return;
  if ((SoundCapture.frames + frames) * kWavFrameBytes > kWavMaxDataBytes) {
    errno = EFBIG;
    FailCapture("writing");
    return;
  }
  const size_t count = size_t(frames) * kWavChannels;
  if (fwrite(samples, sizeof(i16), count, SoundCapture.file) != count) {
    FailCapture("writing");
    return;
  }
  const u64 before = SoundCapture.frames;
  SoundCapture.frames += frames;
  SoundCapture.dirty = true;
  // Completed at every whole second as well, so that a run that is killed
  // (or a reader that does not wait for the end) finds a whole file.
  if (before / SoundCapture.rate != SoundCapture.frames / SoundCapture.rate) CompleteHeader();
}

// Samples are written as they lie in memory: WAV is little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the sound capture writes samples as they lie in memory");

i16 ToPcm16(float v) {
  if (std::isnan(v)) return 0;
  if (v <= -1.0f) return -32767;
  if (v >= 1.0f) return 32767;
  return i16(std::lrint(v * 32767.0f));
}

void CloseLocked() {
  if (!SoundCapture.file || !CompleteHeader()) return;  // a failed completion has closed it
  if (fclose(SoundCapture.file) != 0)
    fprintf(stderr, "KELTIVANE_SOUND_CAPTURE: closing %s failed (%s)\n", SoundCapture.path.c_str(), strerror(errno));
  SoundCapture.file = nullptr;
}

}  // namespace

int HostSoundCaptureOpen(const char* path, u32 rate) {
  std::lock_guard<std::mutex> g(SoundCapture.lock);
  CloseLocked();
  SoundCapture.frames = 0;
  SoundCapture.dirty = false;
  if (!path) return 0;
  SoundCapture.path = path;
  if (rate < 8000 || rate > 192000) {
    fprintf(stderr, "KELTIVANE_SOUND_CAPTURE: a mix of %u frames a second cannot be captured\n", rate);
    return 0;
  }
  SoundCapture.rate = rate;
  SoundCapture.file = fopen(path, "wb");
  if (!SoundCapture.file) {
    fprintf(stderr, "KELTIVANE_SOUND_CAPTURE: cannot write %s (%s)\n", path, strerror(errno));
    return 0;
  }
  // The header goes first with no sound in it, so that even a run that is
  // killed leaves a file that reads as a WAV.
  return CompleteHeader() ? 1 : 0;
}

bool HostSoundCaptureConfigureFromEnvironment(u32 rate) {
  {
    std::lock_guard<std::mutex> g(SoundCapture.lock);
    if (SoundCapture.readEnvironment) return SoundCapture.file != nullptr;
    SoundCapture.readEnvironment = true;
  }
  const char* path = getenv("KELTIVANE_SOUND_CAPTURE");
  if (!path || !*path) return false;
  return HostSoundCaptureOpen(path, rate) != 0;
}

bool HostSoundCaptureOn() {
  std::lock_guard<std::mutex> g(SoundCapture.lock);
  return SoundCapture.file != nullptr;
}

u32 HostSoundCaptureRate() {
  std::lock_guard<std::mutex> g(SoundCapture.lock);
  return SoundCapture.file ? SoundCapture.rate : 0;
}

u64 HostSoundCaptureFrames() {
  std::lock_guard<std::mutex> g(SoundCapture.lock);
  return SoundCapture.frames;
}

void HostSoundCapturePadTo(u64 frames) {
  std::lock_guard<std::mutex> g(SoundCapture.lock);
  static const i16 silence[1024 * kWavChannels] = {};
  while (SoundCapture.file && SoundCapture.frames < frames)
    WriteFrames(silence, std::min<u64>(frames - SoundCapture.frames, 1024));
}

void HostSoundCaptureAppend(const float* stereo, u32 frames) {
  if (!stereo) return;
  std::lock_guard<std::mutex> g(SoundCapture.lock);
  i16 pcm[1024 * kWavChannels];
  while (SoundCapture.file && frames) {
    const u32 n = std::min<u32>(frames, 1024);
    for (u32 i = 0; i < n * kWavChannels; ++i) pcm[i] = ToPcm16(stereo[i]);
    WriteFrames(pcm, n);
    stereo += size_t(n) * kWavChannels;
    frames -= n;
  }
}

void HostSoundCaptureFinish() {
  std::lock_guard<std::mutex> g(SoundCapture.lock);
  if (SoundCapture.dirty) CompleteHeader();
}

void HostSoundCaptureClose() {
  std::lock_guard<std::mutex> g(SoundCapture.lock);
  CloseLocked();
}
