#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/display_test_env.h"
#include "platform/files/arc_archive.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_movie.h"
#include "platform/movie/movie_player.h"
#include "state/user_settings.h"
#include "support/test_movie.h"

namespace {

constexpr Rect kFull{0, 0, 1280, 720};

// One generated clip for the whole program: 25 frames of 64x48 at 25 fps with a tone.
class MovieTest : public DisplayTest {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/kelt_movie_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    TestMovieSpec spec;
    spec.toneHz = 440;
    ASSERT_TRUE(MakeTestMovie(dir_ + "/clip.mpg", spec)) << "ffmpeg could not make the test movie";
  }
  static void TearDownTestSuite() {
    for (const char* f : {"/clip.mpg", "/bad.mpg", "/cut.mpg"}) remove((dir_ + f).c_str());
    rmdir(dir_.c_str());
  }
  void SetUp() override {
    DisplayTest::SetUp();
    HostClockDrive(1000);
    GameSettings.Mute[3] = 0;
    GameSettings.Volume[3] = 1000;
    oldFolder_ = GetCurrentFolder();
    SetCurrentFolder(dir_.c_str());
    ASSERT_EQ(CreateSlotSurface(kSlotScreenImage, 1280, 720), 1);
  }
  void TearDown() override {
    ReleaseMovie();
    MoviePlayMode = 0;
    SetCurrentFolder(oldFolder_.c_str());
    HostClockRelease();
    DisplayTest::TearDown();
  }
  static std::string Clip() { return dir_ + "/clip.mpg"; }
  // One frame of the main loop: 40 ms later, the movie drawn.
  u32 Step(int slot, const Rect& rect, u32 keep = 0) {
    HostClockAdvance(40);
    return UpdateMovieFrame(slot, &rect, keep);
  }
  static std::string dir_;
  std::string oldFolder_;
};
std::string MovieTest::dir_;

int FrameAt(int slot, int x, int y) { return FrameIndexOfPixel(PixelAt(slot, x, y)); }

TEST_F(MovieTest, FullScreenPlaysEveryFrameInOrderAndIsReleasedAtItsEnd) {
  ASSERT_EQ(OpenMovie("clip.mpg", 0), 1);
  ASSERT_EQ(StartMovieStream(), 1);
  MoviePlayMode = 1;
  HostClockAdvance(20);  // each step samples the middle of a frame's time
  std::vector<int> seen;
  int steps = 0;
  while (Step(kSlotScreenImage, kFull) == 0 && steps < 100) {
    ++steps;
    seen.push_back(FrameAt(kSlotScreenImage, 640, 360));
  }
  ASSERT_LT(steps, 100) << "the movie never ended";
  EXPECT_EQ(IsMovieOpen(), 0);
  ASSERT_GE(seen.size(), 24u);
  // 40 ms a step and 40 ms a frame: every frame shows once, in order.
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], int(i) + 1 > 24 ? 24 : int(i) + 1) << "step " << i;
  ReleaseMovie();  // a second release does nothing
}

TEST_F(MovieTest, LoopingStartsOverOrStaysAtItsEnd) {
  for (u32 keep : {0u, 1u}) {
    SCOPED_TRACE(keep);
    ASSERT_EQ(CreateSlotSurface(kSlotBackground, 1280, 720), 1);
    ASSERT_EQ(OpenMovie("clip.mpg", 0), 1);
    ASSERT_EQ(StartMovieStream(), 1);
    MoviePlayMode = 3;
    int steps = 0;
    while (Step(kSlotBackground, kFull, keep) == 0 && steps < 100) ++steps;
    ASSERT_LT(steps, 100);
    EXPECT_EQ(IsMovieOpen(), 1);
    const int last = FrameAt(kSlotBackground, 10, 10);
    EXPECT_GE(last, 23);
    if (keep) {
      // Stays at its end: the end again each frame, the last picture kept.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(Step(kSlotBackground, kFull, keep), 1u);
      EXPECT_EQ(FrameAt(kSlotBackground, 10, 10), last);
    } else {
      EXPECT_EQ(FrameAt(kSlotBackground, 10, 10), last) << "the frame that reports the end draws nothing";
      EXPECT_EQ(UpdateMovieFrame(kSlotBackground, &kFull, keep), 0u);
      EXPECT_LE(FrameAt(kSlotBackground, 10, 10), 1) << "the next update shows the start again";
    }
    ReleaseMovie();
  }
}

TEST_F(MovieTest, StopAndResumeAndReopenContinueWithinOneFrame) {
  ASSERT_EQ(CreateSlotSurface(kSlotBackground, 1280, 720), 1);
  ASSERT_EQ(OpenMovie("clip.mpg", 0), 1);
  ASSERT_EQ(StartMovieStream(), 1);
  MoviePlayMode = 3;
  for (int i = 0; i < 10; ++i) Step(kSlotBackground, kFull);
  const int before = FrameAt(kSlotBackground, 10, 10);
  StopMovie();
  const i64 kept = MovieState.keptTime;
  EXPECT_NEAR(double(kept), 4000000.0, 1.0);  // 400 ms in 100-ns units
  HostClockAdvance(5000);  // time passes while stopped
  ResumeMovie();
  Step(kSlotBackground, kFull);
  EXPECT_NEAR(FrameAt(kSlotBackground, 10, 10), before + 1, 1);

  // A display rebuild: released with its time kept, opened again there.
  CloseMovie();
  EXPECT_EQ(IsMovieOpen(), 0);
  const int atClose = FrameAt(kSlotBackground, 10, 10);
  ASSERT_EQ(OpenMovie(nullptr, 1), 1);
  ASSERT_EQ(StartMovieStream(), 1);
  EXPECT_EQ(UpdateMovieFrame(kSlotBackground, &kFull, 0), 0u);
  EXPECT_NEAR(FrameAt(kSlotBackground, 10, 10), atClose, 1);
  // Nothing open: all of these are harmless.
  ReleaseMovie();
  StopMovie();
  ResumeMovie();
  CloseMovie();
  EXPECT_EQ(UpdateMovieFrame(kSlotBackground, &kFull, 0), 0u);
}

TEST_F(MovieTest, ViewMovieIsDrawnInsideItsSlotWhateverTheRectangle) {
  ASSERT_EQ(CreateSlotSurface(kSlotView, 64, 48), 1);
  ASSERT_EQ(OpenMovie("clip.mpg", 0), 1);
  ASSERT_EQ(StartMovieStream(), 1);
  MoviePlayMode = 4;
  // The view's destination in stage coordinates, far outside the slot.
  const Rect stage{900, 600, 964, 648};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Step(kSlotView, stage), 0u);
  EXPECT_EQ(FrameAt(kSlotView, 0, 0), 5);
  EXPECT_EQ(FrameAt(kSlotView, 63, 47), 5);
  // Other sizes are scaled and clipped to the slot.
  ASSERT_EQ(CreateSlotSurface(kSlotView, 200, 100), 1);
  const Rect rects[] = {{150, 50, 400, 300}, {-100, -100, 50, 50}, {0, 0, 1, 1}};
  for (const Rect& r : rects) EXPECT_EQ(Step(kSlotView, r), 0u);
  EXPECT_EQ(FrameAt(kSlotView, 199, 99), 6) << "drawn by the first of the three";
  EXPECT_EQ(FrameAt(kSlotView, 0, 0), 8);
  // No surface: the movie is not advanced.
  ReleaseSlot(kSlotView);
  const i64 t = GetMovieTime();
  EXPECT_EQ(UpdateMovieFrame(kSlotView, &stage, 0), 0u);
  EXPECT_EQ(GetMovieTime(), t);
}

TEST_F(MovieTest, VolumeSetsTheLevelRatioAndMuteLeavesTheSoundOut) {
  ASSERT_EQ(HostMovieLoopbackOpen(44100), 1);
  auto level = [&](u32 volume, u32 mute) {
    GameSettings.Volume[3] = volume;
    GameSettings.Mute[3] = mute;
    std::vector<i16> pcm(4096 * 2);
    HostMovieLoopbackRender(pcm.data(), 4096);  // the fade-out of the movie before
    EXPECT_EQ(OpenMovie("clip.mpg", 0), 1);
    EXPECT_EQ(StartMovieStream(), 1);
    MoviePlayMode = 1;
    Step(kSlotScreenImage, kFull);
    HostMovieLoopbackRender(pcm.data(), 4096);
    ReleaseMovie();
    double sum = 0;
    for (i16 s : pcm) sum += double(s) * s;
    return std::sqrt(sum / double(pcm.size()));
  };
  const double full = level(1000, 0);
  const double half = level(500, 0);
  const double muted = level(1000, 1);
  HostMovieLoopbackClose();
  ASSERT_GT(full, 1000.0);
  EXPECT_NEAR(half / full, std::pow(10.0, -602 / 2000.0), 0.02);
  EXPECT_LT(muted, 2.0);  // the output's dither only
}

TEST_F(MovieTest, VolumeInHundredthsOfADecibel) {
  const struct {
    u32 volume;
    i32 db;
  } cases[] = {{0, -10000}, {1, -6000}, {100, -2000}, {500, -602}, {1000, 0}, {5000, 0}};
  for (const auto& c : cases) EXPECT_EQ(MovieVolumeHundredthsDb(c.volume), c.db) << c.volume;
}

TEST_F(MovieTest, MissingOrDamagedFilesAreRefusedAndNothingStaysOpen) {
  // Bytes that are no movie, and a movie cut off after its first packets.
  std::vector<u8> clip;
  FILE* f = fopen(Clip().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  clip.resize(4096);
  clip.resize(fread(clip.data(), 1, clip.size(), f));
  fclose(f);
  f = fopen((dir_ + "/cut.mpg").c_str(), "wb");
  fwrite(clip.data(), 1, clip.size(), f);
  fclose(f);
  f = fopen((dir_ + "/bad.mpg").c_str(), "wb");
  for (int i = 0; i < 3000; ++i) fputc((i * 7919) & 0xFF, f);
  fclose(f);

  for (const char* name : {"missing.mpg", "bad.mpg", "", "../clip.mpg"}) {
    EXPECT_EQ(OpenMovie(name, 0), 0) << name;
    EXPECT_EQ(IsMovieOpen(), 0);
  }
  // A cut movie opens and ends early without harm.
  if (OpenMovie("cut.mpg", 0)) {
    StartMovieStream();
    MoviePlayMode = 1;
    int steps = 0;
    while (Step(kSlotScreenImage, kFull) == 0 && steps < 100) ++steps;
    EXPECT_LT(steps, 100);
    EXPECT_EQ(IsMovieOpen(), 0);
  }
  // Opening a movie while one plays releases the first.
  ASSERT_EQ(OpenMovie("clip.mpg", 0), 1);
  ASSERT_EQ(OpenMovie("missing.mpg", 0), 0);
  EXPECT_EQ(IsMovieOpen(), 0);
}

TEST_F(MovieTest, SavedMovieIsCheckedAndClampedBeforeItPlays) {
  EXPECT_EQ(RestoreSavedMovie(3, "a-name-too-long.mpg", 0), 0);
  EXPECT_EQ(RestoreSavedMovie(3, "../clip.mpg", 0), 0);
  EXPECT_EQ(RestoreSavedMovie(1, "clip.mpg", 0), 0);
  EXPECT_EQ(MoviePlayMode, 0u);
  EXPECT_EQ(IsMovieOpen(), 0);

  ASSERT_EQ(RestoreSavedMovie(4, "CLIP.MPG", i64(1) << 60), 1);  // far past its end
  EXPECT_EQ(MoviePlayMode, 4u);
  int w = 0, h = 0;
  ASSERT_EQ(GetSlotSize(kSlotView, &w, &h), 1);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  HostMovieInfo info{};
  HostMovieGetInfo(MovieState.stream, &info);
  EXPECT_LE(GetMovieTime(), info.duration);
  ASSERT_EQ(RestoreSavedMovie(3, "clip.mpg", 4000000), 1);
  EXPECT_EQ(UpdateMovieFrame(kSlotBackground, &kFull, 0), 0u);
  EXPECT_NEAR(FrameAt(kSlotBackground, 10, 10), 10, 1);
}

}  // namespace
