/*
 * Full-screen effects and the colour tint are run frame by frame on a real display surface, then
 * judged by their pixels, their global state blocks or both. A test starts an effect with
 * StartScreenEffect or StartScreenTint and moves it on with UpdateScreenEffect, whose argument is
 * the number of steps. An effect's kind falls to 0 when it ends, which is how the tests detect
 * completion. The state, settings and random seed are global, so the fixture sets them up for each
 * test and clears the effect state afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "state/message_state.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/graphics/system_pictures.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/screen_effect.h"
#include "script/stage/screen_ops.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"
#include "support/display_fixture.h"
#include "support/png_compare.h"
#include "support/transition_pictures.h"

namespace {

using namespace transition_pictures;

// Start value of the driven clock. No test here moves it on: elapsed time comes from the steps
// passed to UpdateScreenEffect, 15 ms each in the tint tests.
constexpr u32 kT0 = 800000;

class ScreenEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    HostClockDrive(kT0);
    // A fixed seed makes effects that draw random numbers repeat exactly from run to run.
    srand(3);
    ScreenEffectState = ScreenEffectStateBlock{};
    ScreenTintState = ScreenTintStateBlock{};
    ViewState = ViewStateBlock{};
    MakeOldPicture(1);
    // The message window starts at its default position, so any difference between MsgPos and
    // MsgPosDefault in the shake test comes from the effect.
    MsgPosDefault[0] = 0;
    MsgPosDefault[1] = 496;
    GameSettings.MsgPos[0] = 0;
    GameSettings.MsgPos[1] = 496;
  }
  void TearDown() override {
    ScreenEffectState = ScreenEffectStateBlock{};
    ScreenTintState = ScreenTintStateBlock{};
    ViewState = ViewStateBlock{};
    FreeMaskBuffer(&ViewMask);
    GameSettings.EffectSkip = 0;
    HostClockRelease();
    // The display was initialised on this window, so it is released before the window is
    // destroyed.
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  // The top byte is masked off because it carries no colour and would upset comparisons.
  static u32 At(int slot, int x, int y) { return ReadSurfacePixel(GetSlotSurface(slot), x, y) & 0xFFFFFF; }
  HostWindow* window_ = nullptr;
};

// Each drawing kind a few frames in, the screen image refreshed from the
// stage every frame as the frame composer does.
TEST_F(ScreenEffects, EveryDrawingKindMatchesItsReference) {
  struct Case {
    i32 kind, repeats, p0, p1, p2, p3;
    int frames;
  };
  // A repeat count of -1 means endless. Kind 7 is absent because it moves the message window,
  // which its own test checks by position.
  const Case cases[] = {{1, -1, 4, 2, 200, 100, 10}, {2, 2, 40, 0, 0, 0, 6}, {3, 2, 40, 0, 0, 0, 6},
                        {4, 3, 0, 0, 0, 0, 1},        {5, 1, 256, 0, 0, 0, 3}, {6, -1, 0, 0, 20, 10, 2},
                        {8, 2, 30, 20, 0, 0, 6}};
  MakeOldPicture(9);
  CreateSlotSurface(kSlotDarkFill, kW, kH);
  FillSlotColor(kSlotDarkFill, 0x00402000);
  MakeRuleMask(&FogMask);
  for (const Case& c : cases) {
    // Seeding again for each case keeps its picture independent of how many random numbers the
    // earlier cases used.
    srand(3);
    ASSERT_EQ(StartScreenEffect(c.kind, c.repeats, c.p0, c.p1, 0, c.p2, c.p3), 1) << c.kind;
    for (int f = 0; f < c.frames; ++f) {
      CopySlot(kSlotScreenImage, 9);
      UpdateScreenEffect(1);
    }
    char ref[64];
    snprintf(ref, sizeof ref, "tests/script/stage/ref/screen_effect_%d.png", c.kind);
    HostSurface* s = GetSlotSurface(kSlotScreenImage);
    std::string msg;
    EXPECT_TRUE(ComparePngWithTolerance(XrgbToRgb(reinterpret_cast<const u32*>(s->pixels), kW, kH, s->pitch), kW, kH,
                                        ref, 3, &msg))
        << "kind " << c.kind << ": " << msg;
  }
  FreeMaskBuffer(&FogMask);
}

// The amplitude has reached 40 after five updates. Using up the repeats does not end the effect:
// kind stays 2 while the wave dies down over five more updates. The counter runs on across
// repeats, so two of them leave it at 2 x 720 = 1440.
TEST_F(ScreenEffects, WaveGrowsRunsItsRepeatsThenDiesDown) {
  ASSERT_EQ(StartScreenEffect(2, 2, 40, 0, 0, 0, 0), 1);
  for (int i = 0; i < 5; ++i) UpdateScreenEffect(1);
  EXPECT_EQ(ScreenEffectState.amplitude, 40);
  EXPECT_EQ(ScreenEffectState.repeats, 2);
  // The cap of 1000 frames makes a wave that never uses up its repeats fail the checks below
  // instead of hanging the test.
  int frames = 5;
  while (ScreenEffectState.repeats > 0 && frames < 1000) UpdateScreenEffect(1), ++frames;
  EXPECT_EQ(ScreenEffectState.counter, 1440);
  EXPECT_EQ(ScreenEffectState.kind, 2);
  for (int i = 0; i < 5; ++i) UpdateScreenEffect(1);
  EXPECT_EQ(ScreenEffectState.kind, 0);
}

// Each of the three repeats is one phase of four updates, so 3 x 4 = 12 updates cover the whole
// effect.
TEST_F(ScreenEffects, InvertBlinkShowsInvertedNormalInvertedThenEnds) {
  const u32 plain = At(1, 30, 30);
  ASSERT_EQ(StartScreenEffect(4, 3, 0, 0, 0, 0, 0), 1);
  std::vector<bool> inverted;
  for (int i = 0; i < 12; ++i) {
    // The picture is redrawn before every update; otherwise an inversion would act on the previous
    // frame's result and the pixel would not show the current phase.
    MakeOldPicture(1);
    UpdateScreenEffect(1);
    inverted.push_back(At(1, 30, 30) != plain);
  }
  const std::vector<bool> expected = {true, true, true, true, false, false, false, false, true, true, true, true};
  EXPECT_EQ(inverted, expected);
  EXPECT_EQ(ScreenEffectState.kind, 0);
}

TEST_F(ScreenEffects, WindowShakeStaysWithinSixteenPixelsAndReturns) {
  ASSERT_EQ(StartScreenEffect(7, 2, 0, 0, 0, 0, 0), 1);
  bool moved = false;
  // Two repeats must finish within 16 updates. The loop also stops early once kind is 0, and the
  // check after it catches a shake that is still running.
  for (int i = 0; i < 16 && ScreenEffectState.kind; ++i) {
    UpdateScreenEffect(1);
    EXPECT_LE(std::abs(GameSettings.MsgPos[0] - MsgPosDefault[0]), 16);
    EXPECT_LE(std::abs(GameSettings.MsgPos[1] - MsgPosDefault[1]), 16);
    moved |= GameSettings.MsgPos[1] != MsgPosDefault[1];
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(ScreenEffectState.kind, 0);
  EXPECT_EQ(GameSettings.MsgPos[1], MsgPosDefault[1]);
}

// An argument of 10 gives a 1000 ms cycle. At 510 ms the opacity is already falling, 200 x 2 x 490
// / 1000 = 196, and at 990 ms it is 4, which is why the checks allow a margin of 8.
TEST_F(ScreenEffects, TintRisesToItsAmountAtHalfCycleAndFallsBack) {
  StartScreenTint(10, 200, 0, 0x0000FF);
  for (int i = 0; i < 33; ++i) UpdateScreenEffect(1);  // 495 ms
  UpdateScreenEffect(1);                               // 510 ms
  EXPECT_NEAR(double(ScreenTintState.alpha), 200.0, 8.0);
  for (int i = 0; i < 32; ++i) UpdateScreenEffect(1);  // 990 ms
  EXPECT_LE(ScreenTintState.alpha, 8u);
  StartScreenTint(0, 200, 1, 0x0000FF);  // a cycle of no length draws nothing
  UpdateScreenEffect(1);
  EXPECT_EQ(ScreenTintState.alpha, 0u);
}

// A frame is tinted by the opacity the frame before reached: the first frame
// of a pulse is untouched, the second shows the 15 ms step (trunc(200 x 2 x
// 15 / 1000) = 6 over black: red 255 x 6 / 256 = 5). The start also clears
// the record's reserved word, which saves carry.
TEST_F(ScreenEffects, TintShowsTheOpacityOfTheFrameBefore) {
  ScreenTintState.reserved1 = 0xDEADBEEFu;
  StartScreenTint(10, 200, 0, 0x0000FF);
  EXPECT_EQ(ScreenTintState.reserved1, 0u);
  const struct {
    u32 alphaAfter, red;
  } frames[] = {{6, 0}, {12, 5}, {18, 11}};
  for (const auto& f : frames) {
    // Starting from black each time keeps one frame's tint from adding to the next, so the pixel
    // shows a single opacity: 12 gives 255 x 12 / 256 = 11.
    FillSlotColor(kSlotScreenImage, 0);
    UpdateScreenEffect(1);
    EXPECT_NEAR(double(ScreenTintState.alpha), double(f.alphaAfter), 1.0);
    const u32 px = At(kSlotScreenImage, 640, 360);
    // The brightest channel is taken, so the check does not depend on which byte of the pixel
    // holds the tint colour.
    EXPECT_NEAR(double(std::max({px >> 16, (px >> 8) & 255, px & 255})), double(f.red), 1.0);
  }
}

// Row jitter runs its table from 0; the counter restarts at 0 once it reaches
// 255, each restart using a repeat, and the last repeat ends the effect.
TEST_F(ScreenEffects, RowJitterRestartsItsTableAt255) {
  ASSERT_EQ(StartScreenEffect(5, 2, 0, 0, 0, 0, 0), 1);
  for (int i = 0; i < 254; ++i) UpdateScreenEffect(1);
  EXPECT_EQ(ScreenEffectState.counter, 254);
  EXPECT_EQ(ScreenEffectState.repeats, 2);
  UpdateScreenEffect(1);
  EXPECT_EQ(ScreenEffectState.counter, 0);
  EXPECT_EQ(ScreenEffectState.repeats, 1);
  // Steps of 2 go from 254 to 256 and never land on 255, so the restart has to test for reaching
  // or passing the limit, not for equality.
  for (int i = 0; i < 127; ++i) UpdateScreenEffect(2);
  EXPECT_EQ(ScreenEffectState.counter, 254);
  EXPECT_EQ(ScreenEffectState.kind, 5);
  UpdateScreenEffect(2);  // 256 is past 255: the second restart
  EXPECT_EQ(ScreenEffectState.kind, 0);
}

// Parameters a script can give that must neither hang nor read out of bounds.
TEST_F(ScreenEffects, OutOfRangeParametersAreRefusedOrKeptInRange) {
  EXPECT_EQ(StartScreenEffect(9, 3, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(StartScreenEffect(-1, 3, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(ScreenEffectState.kind, 0);

  // A strength of 0 is accepted and must leave a table of zeros.
  ASSERT_EQ(StartScreenEffect(5, 1, 0, 0, 0, 0, 0), 1);
  for (u32 v : ScreenEffectState.table) EXPECT_EQ(v, 0u);
  // A negative strength still has to fill the table with real offsets; some entries may be 0 by
  // chance, so only more than 200 are required.
  ASSERT_EQ(StartScreenEffect(5, 1, -300, 0, 0, 0, 0), 1);
  int set = 0;
  for (u32 v : ScreenEffectState.table) set += v != 0;
  EXPECT_GT(set, 200);

  // The point lies far outside the picture, yet the endless effect must keep running through large
  // steps.
  ASSERT_EQ(StartScreenEffect(6, -1, 0, 0, 0, 32000, 32000), 1);
  for (int i = 0; i < 24; ++i) UpdateScreenEffect(3);
  EXPECT_EQ(ScreenEffectState.kind, 6);

  // With no repeats to end it, the counter must wrap within 0 to 499999 over 5000 updates of 8
  // steps.
  ASSERT_EQ(StartScreenEffect(1, -1, 7, 3, 0, 1000, 500), 1);
  for (int i = 0; i < 5000; ++i) UpdateScreenEffect(8);
  EXPECT_GE(ScreenEffectState.counter, 0);
  EXPECT_LT(ScreenEffectState.counter, 1000 * 500);

  ScreenEffectState.kind = 5;
  ScreenEffectState.counter = 100000;  // as a damaged save might hold it
  // The check has to come before the next update, which would otherwise use the counter of 100000
  // as a position in the row table.
  CheckScreenEffectState();
  UpdateScreenEffect(1);
  EXPECT_LE(ScreenEffectState.counter, 255);
}

// With skipping on, a start with a finite repeat count returns 0 and also clears the wave already
// running.
TEST_F(ScreenEffects, EffectSkipStopsARunningEffectInsteadOfStartingOne) {
  ASSERT_EQ(StartScreenEffect(2, 2, 40, 0, 0, 0, 0), 1);
  GameSettings.EffectSkip = 1;
  EXPECT_EQ(StartScreenEffect(3, 2, 40, 0, 0, 0, 0), 0);
  EXPECT_EQ(ScreenEffectState.kind, 0);
  EXPECT_EQ(StartScreenEffect(3, -1, 40, 0, 0, 0, 0), 1);  // endless ones still start
}

}  // namespace
