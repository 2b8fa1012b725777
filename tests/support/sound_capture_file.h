// Reads the WAV file that the game's sound capture (KELTIVANE_SOUND_CAPTURE)
// writes, and measures it by the game's clock: on the fixed-step clock the
// samples of [(n - 1) x step, n x step) ms follow frame n.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

struct CapturedSound {
  u32 rate = 0;
  std::vector<i16> samples;  // interleaved left and right
  size_t Frames() const { return samples.size() / 2; }
  // RMS of both channels over [fromMs, toMs) of the clock, of full scale;
  // -1 when the span is empty or reaches past the end of the file.
  double Level(u32 fromMs, u32 toMs) const;
  // The same for the asset tool's 441 Hz tone alone (other sounds in the
  // mix, such as the screens' clicks, do not count): its amplitude over the
  // whole periods of the span, as an RMS.
  double ToneLevel(u32 fromMs, u32 toMs) const;
};

// Reads a whole capture (16-bit stereo PCM, header sizes complete); false with
// the reason in *error otherwise.
bool ReadCapturedSound(const std::string& path, CapturedSound* out, std::string* error);
