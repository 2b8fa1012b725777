/*
 * Loads a captured WAV file into interleaved samples and measures loudness over spans of clock
 * time. The reader accepts one exact layout, a 44-byte header followed by 16-bit stereo data, and
 * fills the output only after every check has passed. The measurements turn milliseconds into
 * frames with the file's own rate and answer -1 for a span they cannot cover in full.
 */
#include "support/sound_capture_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {
u32 Le16(const u8* p) { return u32(p[0]) | u32(p[1]) << 8; }
u32 Le32(const u8* p) { return Le16(p) | Le16(p + 2) << 16; }
}  // namespace

double CapturedSound::Level(u32 fromMs, u32 toMs) const {
  const size_t from = size_t(u64(fromMs) * rate / 1000), to = size_t(u64(toMs) * rate / 1000);
  if (to <= from || to > Frames()) return -1.0;
  double sum = 0;
  // Two samples make a frame, so this runs over left and right together and the mean divides by
  // twice the frames.
  for (size_t i = from * 2; i < to * 2; ++i) {
    const double v = samples[i] / 32767.0;
    sum += v * v;
  }
  return std::sqrt(sum / double((to - from) * 2));
}

double CapturedSound::ToneLevel(u32 fromMs, u32 toMs) const {
  constexpr double kHz = 441.0;
  const size_t from = size_t(u64(fromMs) * rate / 1000);
  // Whole periods only, so that the sine and cosine sums see nothing of
  // other frequencies' partial periods.
  const size_t period = size_t(std::lround(rate / kHz));
  // The min keeps a reversed span from wrapping below zero; it gives 0 and then -1. At 44100 Hz a
  // period is 100 frames, so 1000 to 1015 ms is 661 frames, cut to 600.
  const size_t count = (size_t(u64(toMs) * rate / 1000) - std::min(from, size_t(u64(toMs) * rate / 1000))) / period * period;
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
    // Over whole periods a sine of amplitude A sums to A x count / 2 against its own phase.
    // Combining the sine and cosine sums recovers A wherever the tone starts.
    const double amplitude = 2.0 * std::sqrt(s * s + k * k) / double(count);
    total += amplitude * amplitude / 2.0;
  }
  return std::sqrt(total / 2.0);
}

bool ReadCapturedSound(const std::string& path, CapturedSound* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    *error = "cannot read " + path;
    return false;
  }
  const u8* h = bytes.data();
  // The size test comes first, so the header reads here and below stay inside the buffer.
  if (bytes.size() < 44 || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 ||
      std::memcmp(h + 36, "data", 4) != 0) {
    *error = path + " is not a plain WAV file";
    return false;
  }
  if (Le32(h + 16) != 16 || Le16(h + 20) != 1 || Le16(h + 22) != 2 || Le16(h + 34) != 16 || Le16(h + 32) != 4 ||
      Le32(h + 28) != Le32(h + 24) * 4) {
    *error = path + " is not 16-bit stereo PCM";
    return false;
  }
  const u32 data = Le32(h + 40);
  // The RIFF size leaves out its own first 8 bytes: 400 bytes of sound need 436 there and a
  // 444-byte file. The last test demands whole 4-byte frames.
  if (Le32(h + 4) != data + 36 || bytes.size() != size_t(data) + 44 || data % 4) {
    *error = path + ": the header's sizes (" + std::to_string(data) + " bytes of sound) do not match the file's " +
             std::to_string(bytes.size()) + " bytes";
    return false;
  }
  out->rate = Le32(h + 24);
  out->samples.resize(data / 2);
  // The cast brings back the sign: 0xFFFF becomes -1.
  for (size_t i = 0; i < out->samples.size(); ++i) out->samples[i] = i16(Le16(h + 44 + i * 2));
  return true;
}
