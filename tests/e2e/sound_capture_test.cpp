// The sound capture: the game's mix written to a WAV file, sample by sample
// in step with the fixed-step clock's frames, so that a test hears a scene.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <string>

#include "support/game_process.h"
#include "support/sound_capture_file.h"
#include "support/story_files.h"

namespace {

constexpr u32 kPassMs = 15;
constexpr u32 kRate = 44100;

// The passes the run reported at its end ("ended after N passes").
int PassesRun(const std::string& err) {
  const size_t at = err.find("ended after ");
  return at == std::string::npos ? -1 : std::atoi(err.c_str() + at + 12);
}

// The gains of the tone, worked out by hand: the installer sets the music to
// 600 of 1000, so the script's volume 5 of 10 plays at 300, trunc(log10(0.3)
// x 3320) = -1735 hundredths of a decibel, and 10 of 10 at 600, -736.
const double kHalfVolumeGain = std::pow(10.0, -1735.0 / 2000.0);
const double kFullVolumeGain = std::pow(10.0, -736.0 / 2000.0);

// The music starts after 1.5 s of a still scene and stops 1.5 s later; the
// run is ended at 4.5 s.
const char kScene[] =
    "  bg 0, 0, 0, 0, \"bg_porch\"\n"
    "  pause 1500\n"
    "  bgm 0, 0, 5, -1, 0, \"TONE\"\n"
    "  pause 1500\n"
    "  bgm_stop 0, 0\n"
    "idle:\n"
    "  yield\n"
    "  jump @idle\n";

TEST(SoundCapture, TheMixIsWrittenInStepWithTheFrames) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  ASSERT_TRUE(InstallScript(game, "START", kScene));
  ASSERT_TRUE(InstallTone(game, "bgm.arc", "TONE.ogg", 2000));
  const std::string wav = game.root() + "/mix.wav", frames = game.root() + "/frames";
  constexpr int kLastFrame = 4500 / kPassMs + 1;
  game.Start({}, "ja_JP.UTF-8",
             {"KELTIVANE_SOUND_CAPTURE=" + wav,
              "KELTIVANE_CAPTURE=" + std::to_string(kLastFrame) + ":" + frames, "KELTIVANE_CAPTURE_FORMAT=ppm"});
  ASSERT_TRUE(game.WaitForFile(frames + "/frame_" + std::string(6 - std::to_string(kLastFrame).size(), '0') +
                               std::to_string(kLastFrame) + ".ppm"))
      << game.StandardError();
  game.Signal(SIGTERM);
  ASSERT_EQ(game.Wait(60000), 0) << game.StandardError();
  const std::string err = game.StandardError();

  CapturedSound sound;
  std::string error;
  ASSERT_TRUE(ReadCapturedSound(wav, &sound, &error)) << error;
  EXPECT_EQ(sound.rate, kRate);
  // Pass n runs at (n - 1) x 15 ms and mixes the sound up to then: a run of
  // N passes holds the mix of (N - 1) x 15 ms.
  const int passes = PassesRun(err);
  ASSERT_GT(passes, kLastFrame) << err;
  EXPECT_EQ(sound.Frames(), size_t(u64(passes - 1) * kPassMs * kRate / 1000)) << err;

  struct Span {
    const char* what;
    u32 fromMs, toMs;
    double level;
  } spans[] = {
      {"the still scene", 0, 1450, 0.0},
      {"the tone", 1600, 2950, kToneLevel * kHalfVolumeGain},
      {"after the stop", 3100, 4400, 0.0},
  };
  for (const Span& s : spans) {
    const double level = sound.Level(s.fromMs, s.toMs);
    if (s.level == 0.0)
      EXPECT_EQ(level, 0.0) << s.what;
    else
      EXPECT_NEAR(level, s.level, s.level * 0.03) << s.what;
  }
  // The music starts on the pass where the pause ends, within a pass or two.
  EXPECT_EQ(sound.Level(1500 - kPassMs, 1500), 0.0);
  EXPECT_GT(sound.Level(1500 + 2 * kPassMs, 1500 + 3 * kPassMs), kToneLevel * kHalfVolumeGain * 0.9);
}

// Without the fixed-step clock the mix is rendered as the wall clock goes:
// the file fills while the game runs and is whole after its end.
TEST(SoundCapture, TheRealClockWritesTheMixAsItGoes) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  ASSERT_TRUE(InstallScript(game, "START",
                            "  bgm 0, 0, 10, -1, 0, \"TONE\"\n"
                            "idle:\n"
                            "  yield\n"
                            "  jump @idle\n"));
  ASSERT_TRUE(InstallTone(game, "bgm.arc", "TONE.ogg", 2000));
  const std::string wav = game.root() + "/mix.wav";
  game.Start({}, "ja_JP.UTF-8", {"KELTIVANE_SOUND_CAPTURE=" + wav, "KELTIVANE_FIXED_STEP="});
  // A second and a half of sound written, however long the machine takes.
  const off_t wanted = off_t(44 + kRate * 4 * 3 / 2);
  struct stat st = {};
  for (int i = 0; i < 6000 && (stat(wav.c_str(), &st) != 0 || st.st_size < wanted); ++i) usleep(10000);
  ASSERT_GE(st.st_size, wanted) << game.StandardError();
  game.Signal(SIGTERM);
  ASSERT_EQ(game.Wait(60000), 0) << game.StandardError();
  CapturedSound sound;
  std::string error;
  ASSERT_TRUE(ReadCapturedSound(wav, &sound, &error)) << error;
  ASSERT_GE(sound.Frames(), size_t(kRate * 3 / 2));
  // Somewhere the tone plays whole (a machine too busy to refill the
  // streams in time may leave gaps elsewhere).
  double loudest = 0;
  for (u32 ms = 0; ms + 100 <= u32(sound.Frames() * 1000 / kRate); ms += 50)
    loudest = std::max(loudest, sound.Level(ms, ms + 100));
  EXPECT_NEAR(loudest, kToneLevel * kFullVolumeGain, kToneLevel * kFullVolumeGain * 0.03);
}

// A file that cannot be made is said so, and the game plays on.
TEST(SoundCapture, AFileThatCannotBeWrittenIsReported) {
  GameProcess game;
  const std::string frames = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8",
             {"KELTIVANE_SOUND_CAPTURE=" + game.root() + "/no/such/folder/mix.wav", "KELTIVANE_CAPTURE=20:" + frames});
  EXPECT_TRUE(game.WaitForFile(frames + "/frame_000020.png")) << game.StandardError();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(60000), 0);
  EXPECT_NE(game.StandardError().find("KELTIVANE_SOUND_CAPTURE: cannot write " + game.root() +
                                      "/no/such/folder/mix.wav ("),
            std::string::npos)
      << game.StandardError();
}

}  // namespace
