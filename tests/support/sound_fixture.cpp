/*
 * Synthesises tones, packs them into archives and runs the sound system step by step while
 * collecting its mix. The listener takes over process-wide state (the settings, the host clock and
 * the sound system object) and gives it back when destroyed, so two must not be alive at once.
 * Archives go into the folder that the settings name as the installation. Each pass of Run moves
 * the clock and then the sound, and the measurements read what has gathered in the mix.
 */
#include "support/sound_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/files/arc_writer.h"
#include "platform/files/ogg_writer.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_sound.h"
#include "state/user_settings.h"
#include "platform/sound/sound_clock.h"
#include "platform/sound/sound_stream.h"
#include "platform/sound/sound_system.h"

std::vector<i16> ToneSamples(const ToneSpec& t) {
  size_t frames = size_t(u64(t.ms) * t.rate / 1000);
  std::vector<i16> out(frames * t.channels);
  for (size_t f = 0; f < frames; ++f) {
    // The amplitude must not exceed 1, or the rounded value no longer fits 16 bits. Every channel
    // gets the same value.
    double v = t.amplitude * 32767.0 * std::sin(2.0 * M_PI * t.hz * double(f) / t.rate);
    for (u32 c = 0; c < t.channels; ++c) out[f * t.channels + c] = i16(std::lrint(v));
  }
  return out;
}

std::vector<u8> ToneOgg(const ToneSpec& t) {
  std::vector<u8> out;
  std::string error;
  // A fatal assertion needs a void function, so a failed encoding is recorded and the caller still
  // gets whatever is in out.
  EXPECT_TRUE(OggEncode(ToneSamples(t), t.channels, t.rate, t.comments, 0.6f, &out, &error)) << error;
  return out;
}

double VolumeGain(i32 volume) { return HostSoundGain(VolumeToAttenuation(volume)); }

SoundListener::SoundListener(int globalFocus) {
  char tmpl[] = "/tmp/kelt-sound-XXXXXX";
  dir_ = mkdtemp(tmpl);
  const u8* settings = reinterpret_cast<const u8*>(&GameSettings);
  // The settings are kept as raw bytes and copied back whole by the destructor, whatever a test
  // changed in them.
  savedSettings_.assign(settings, settings + sizeof GameSettings);
  std::memset(&GameSettings, 0, sizeof GameSettings);
  for (u32& v : GameSettings.Volume) v = 1000;
  GameSettings.InstallType = 2;
  std::snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir_.c_str());
  std::snprintf(GameSettings.InstallSrc, sizeof GameSettings.InstallSrc, "%s", dir_.c_str());
  HostClockDrive(1000);
  SoundSystemObject = InitSoundSystem(new SoundSystem(), nullptr, globalFocus);
  EXPECT_EQ(SoundSystemObject->status, 0);
  SoundClockListen(&mix_);
}

SoundListener::~SoundListener() {
  // The mix buffer is a member, so its address is withdrawn before the sound system is torn down
  // and the buffer goes away.
  SoundClockListen(nullptr);
  DeleteSoundSystem(SoundSystemObject);
  SoundSystemObject = nullptr;
  HostSoundSetFocus(true);
  HostClockRelease();
  std::memcpy(&GameSettings, savedSettings_.data(), sizeof GameSettings);
  std::string cmd = "rm -rf '" + dir_ + "'";
  if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
}

void SoundListener::Archive(const std::string& name,
                            const std::vector<std::pair<std::string, std::vector<u8>>>& entries) {
  std::vector<ArcInputEntry> in;
  for (const auto& e : entries) in.push_back({e.first, e.second});
  std::vector<u8> bytes;
  std::string error;
  // This leaves only Archive: the failure is recorded, no file is written and the calling test
  // goes on.
  ASSERT_TRUE(ArcBuild(in, &bytes, &error)) << error;
  std::ofstream(dir_ + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void SoundListener::Run(u32 ms) {
  // Time passes in whole steps, so the request is rounded up: Run(100) makes 7 passes and moves
  // Now() by 105 ms.
  for (u32 done = 0; done < ms; done += 15) {
    HostClockAdvance(15);
    elapsed_ += 15;
    AdvanceSoundClock(HostTimeMs());
  }
}

namespace {
// The mix is measured at a fixed 44100 Hz. In 32 bits the product would overflow after about 97
// seconds.
size_t FrameAt(u32 ms) { return size_t(u64(ms) * 44100 / 1000); }
}  // namespace

double SoundListener::Level(int channel, u32 fromMs, u32 toMs) const {
  // The span is clamped to what has been rendered. One with no frames gives 0.0, the same as
  // silence, so a test must run the clock far enough first.
  size_t a = FrameAt(fromMs), b = std::min(FrameAt(toMs), Frames());
  if (b <= a) return 0.0;
  double sum = 0;
  for (size_t f = a; f < b; ++f) sum += double(mix_[f * 2 + channel]) * mix_[f * 2 + channel];
  return std::sqrt(sum / double(b - a));
}

double SoundListener::LargestStep(int channel, u32 fromMs, u32 toMs) const {
  // Each frame is compared with the one before it, so frame 0 is skipped, and a later span
  // includes the step into its first frame.
  size_t a = std::max<size_t>(1, FrameAt(fromMs)), b = std::min(FrameAt(toMs), Frames());
  double m = 0;
  for (size_t f = a; f < b; ++f) m = std::max(m, double(std::fabs(mix_[f * 2 + channel] - mix_[(f - 1) * 2 + channel])));
  return m;
}
