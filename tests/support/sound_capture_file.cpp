#include "support/sound_capture_file.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {
constexpr size_t kHeaderBytes = 44;

u32 Le16(const u8* p) { return u32(p[0]) | u32(p[1]) << 8; }
u32 Le32(const u8* p) { return Le16(p) | Le16(p + 2) << 16; }

// Reads the header and then the sound of at most the first maxMs (all of it
// when 0). A growing file may hold more than its header counts so far.
bool ReadCapture(const std::string& path, u32 maxMs, bool growing, CapturedSound* out, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  const size_t fileBytes = size_t(in.tellg());
  u8 h[kHeaderBytes] = {};
  in.seekg(0);
  if (fileBytes < kHeaderBytes || !in.read(reinterpret_cast<char*>(h), kHeaderBytes) ||
      std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 || std::memcmp(h + 36, "data", 4) != 0) {
    *error = path + " is not a plain WAV file";
    return false;
  }
  if (Le32(h + 16) != 16 || Le16(h + 20) != 1 || Le16(h + 22) != 2 || Le16(h + 34) != 16 || Le16(h + 32) != 4 ||
      Le32(h + 28) != Le32(h + 24) * 4) {
    *error = path + " is not 16-bit stereo PCM";
    return false;
  }
  const u32 data = Le32(h + 40);
  const bool sized = growing ? fileBytes >= data + kHeaderBytes : fileBytes == data + kHeaderBytes;
  if (Le32(h + 4) != data + 36 || !sized || data % 4) {
    *error = path + ": the header's sizes (" + std::to_string(data) + " bytes of sound) do not match the file's " +
             std::to_string(fileBytes) + " bytes";
    return false;
  }
  out->rate = Le32(h + 24);
  const size_t frames = maxMs ? std::min<size_t>(size_t(u64(maxMs) * out->rate / 1000), data / 4) : data / 4;
  std::vector<u8> bytes(frames * 4);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
    *error = "cannot read the sound of " + path;
    return false;
  }
  out->samples.resize(frames * 2);
  for (size_t i = 0; i < out->samples.size(); ++i) out->samples[i] = i16(Le16(&bytes[i * 2]));
  return true;
}
}  // namespace

double CapturedSound::Level(u32 fromMs, u32 toMs) const {
  const size_t from = size_t(u64(fromMs) * rate / 1000), to = size_t(u64(toMs) * rate / 1000);
  if (to <= from || to > Frames()) return -1.0;
  double sum = 0;
  for (size_t i = from * 2; i < to * 2; ++i) {
    const double v = samples[i] / 32767.0;
    sum += v * v;
  }
  return std::sqrt(sum / double((to - from) * 2));
}

double CapturedSound::ToneLevel(u32 fromMs, u32 toMs) const {
  constexpr double kHz = 441.0;
  const size_t from = size_t(u64(fromMs) * rate / 1000), to = size_t(u64(toMs) * rate / 1000);
  // Whole periods only, so that the sine and cosine sums see nothing of
  // other frequencies' partial periods.
  const size_t period = size_t(std::lround(rate / kHz));
  const size_t count = to > from ? (to - from) / period * period : 0;
  if (!count || from + count > Frames()) return -1.0;
  double total = 0;
  for (int c = 0; c < 2; ++c) {
    double s = 0, k = 0;
    for (size_t i = 0; i < count; ++i) {
      const double v = samples[(from + i) * 2 + c] / 32767.0;
      const double phase = 2.0 * M_PI * kHz * double(from + i) / double(rate);
      s += v * std::sin(phase);
      k += v * std::cos(phase);
    }
    const double amplitude = 2.0 * std::sqrt(s * s + k * k) / double(count);
    total += amplitude * amplitude / 2.0;
  }
  return std::sqrt(total / 2.0);
}

bool ReadCapturedSound(const std::string& path, CapturedSound* out, std::string* error, bool growing) {
  return ReadCapture(path, 0, growing, out, error);
}

bool WaitForCapturedSound(const std::string& path, u32 ms, CapturedSound* out, std::string* error, int timeoutMs) {
  // Only the span asked for is read: a game on the fixed-step clock runs far
  // ahead of its reader.
  for (int waited = 0;; waited += 20) {
    if (ReadCapture(path, ms, true, out, error) && out->Frames() >= size_t(u64(ms) * out->rate / 1000)) return true;
    if (waited >= timeoutMs) {
      *error = path + " does not reach " + std::to_string(ms) + " ms: " + *error;
      return false;
    }
    usleep(20000);
  }
}
