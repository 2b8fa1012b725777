// Sound tests listen to the mix: the sound system runs in lockstep on the
// driven clock through the loopback mixer, and everything it renders is kept
// for measuring. Sounds are synthesised here and encoded with the project's
// own Ogg writer into archives of a temporary installation folder.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/host/kelt_types.h"

struct ToneSpec {
  double hz = 441.0;        // a whole number of periods per 100 ms at 44.1 kHz
  double amplitude = 0.25;  // of full scale
  u32 ms = 1000;
  u32 channels = 2;
  u32 rate = 44100;
  std::vector<std::pair<std::string, std::string>> comments;
};

// Interleaved samples of a sine tone.
std::vector<i16> ToneSamples(const ToneSpec& tone);
std::vector<u8> ToneOgg(const ToneSpec& tone);

class SoundListener {
 public:
  // Creates the folder, drives the clock and starts the sound system (whose
  // sounds keep playing while the window is not focused with globalFocus).
  explicit SoundListener(int globalFocus = 0);
  ~SoundListener();
  // Writes an archive of the installation folder ("se.arc", "bgm.arc", ...).
  void Archive(const std::string& name, const std::vector<std::pair<std::string, std::vector<u8>>>& entries);
  // Advances the game clock in 15 ms passes, as the main loop would.
  void Run(u32 ms);
  // Frames rendered so far; level (RMS, of full scale) of one channel
  // (0 left, 1 right) over [fromMs, toMs) of the rendered mix.
  size_t Frames() const { return mix_.size() / 2; }
  double Level(int channel, u32 fromMs, u32 toMs) const;
  // The largest step between neighbouring samples of a channel over a span.
  double LargestStep(int channel, u32 fromMs, u32 toMs) const;
  // Milliseconds since the listener started.
  u32 Now() const { return elapsed_; }
  const std::vector<float>& Mix() const { return mix_; }
  const std::string& Folder() const { return dir_; }

 private:
  std::string dir_;
  std::vector<u8> savedSettings_;  // the player's settings as they were, put back at the end
  std::vector<float> mix_;
  u32 elapsed_ = 0;
};

// The gain a volume 0-1000 plays at.
double VolumeGain(i32 volume);
