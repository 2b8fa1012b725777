#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host_capture.h"
#include "support/sound_capture_file.h"

namespace {

std::string TempPath() {
  char dir[] = "/tmp/kelt-sound-capture-XXXXXX";
  return std::string(mkdtemp(dir)) + "/mix.wav";
}

// Samples go in as float and come out as 16-bit: full scale is 32767, beyond
// it is clipped, and a sample that is not a number is silence. Padding adds
// silence, and the header counts everything once the capture is finished.
TEST(SoundCaptureFile, SamplesAreClippedAndTheHeaderCounted) {
  const std::string path = TempPath();
  ASSERT_EQ(HostSoundCaptureOpen(path.c_str(), 44100), 1);
  EXPECT_TRUE(HostSoundCaptureOn());
  struct Case {
    float in;
    i16 out;
  } cases[] = {{0.5f, 16384}, {-0.5f, -16384}, {1.0f, 32767}, {-1.0f, -32767}, {1.5f, 32767},
               {-2.0f, -32767}, {NAN, 0},      {0.0f, 0}};
  std::vector<float> mix;
  for (const Case& c : cases) mix.insert(mix.end(), {c.in, -c.in});
  HostSoundCaptureAppend(mix.data(), u32(mix.size() / 2));
  HostSoundCapturePadTo(20);
  HostSoundCaptureFinish();
  CapturedSound sound;
  std::string error;
  ASSERT_TRUE(ReadCapturedSound(path, &sound, &error)) << error;
  EXPECT_EQ(sound.rate, 44100u);
  ASSERT_EQ(sound.Frames(), 20u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(sound.samples[i * 2], cases[i].out) << cases[i].in;
    EXPECT_EQ(sound.samples[i * 2 + 1], std::isnan(cases[i].in) ? 0 : -cases[i].out) << cases[i].in;
  }
  for (size_t i = std::size(cases) * 2; i < 40; ++i) EXPECT_EQ(sound.samples[i], 0);
  HostSoundCaptureClose();
  EXPECT_FALSE(HostSoundCaptureOn());
  unlink(path.c_str());
}

// A run that is killed leaves a readable file: the header is counted at every
// whole second of sound, and is whole from the opening on.
TEST(SoundCaptureFile, TheHeaderIsCountedEverySecond) {
  const std::string path = TempPath();
  ASSERT_EQ(HostSoundCaptureOpen(path.c_str(), 8000), 1);
  CapturedSound sound;
  std::string error;
  ASSERT_TRUE(ReadCapturedSound(path, &sound, &error)) << error;
  EXPECT_EQ(sound.Frames(), 0u);
  const std::vector<float> second(8000 * 2, 0.25f);
  HostSoundCaptureAppend(second.data(), 7999);
  HostSoundCaptureAppend(second.data(), 2);
  ASSERT_TRUE(ReadCapturedSound(path, &sound, &error, true)) << error;
  EXPECT_EQ(sound.Frames(), 8001u);
  EXPECT_NEAR(sound.Level(0, 1000), 0.25, 0.001);
  HostSoundCaptureClose();
  unlink(path.c_str());
}

// A file that takes nothing ends the capture with a message that names it.
TEST(SoundCaptureFile, AFailedWriteEndsTheCaptureWithAMessage) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(HostSoundCaptureOpen("/dev/full", 44100), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("KELTIVANE_SOUND_CAPTURE: completing /dev/full failed"), std::string::npos) << err;
  EXPECT_FALSE(HostSoundCaptureOn());
  const float mix[2] = {0.5f, 0.5f};
  HostSoundCaptureAppend(mix, 1);  // nothing left to write to
  EXPECT_EQ(HostSoundCaptureFrames(), 0u);
}

}  // namespace
