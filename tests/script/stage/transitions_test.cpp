#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "state/message_state.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/graphics/system_pictures.h"
#include "screens/frame_composer.h"
#include "state/system_ui_flags.h"
#include "script/stage/screen_ops.h"
#include "script/stage/stage_planes.h"
#include "script/stage/transitions.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"
#include "support/display_fixture.h"
#include "support/png_compare.h"
#include "support/stage_scene.h"
#include "support/transition_pictures.h"

namespace {

using namespace transition_pictures;

constexpr u32 kT0 = 500000;
constexpr u32 kOldAt30 = 0xB04030, kNewAt30 = 0x20A080;  // pixel (30, 30) of each picture

class Transitions : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    ResetStagePlanes();
    TransitionPlaneHold = TransitionPlaneHoldBlock{};
    MakeRuleMask(&TransitionRuleMaskBuffer);
    TransitionRuleMask.loaded = 1;
    MakeRuleMask(&SaveEfMask, true);
    ASSERT_EQ(AllocAlignedBuffer(&TransitionWorkPlane, kFullPlaneBytes, true), 1);
    ResetPictures();
  }
  void TearDown() override {
    FreeTransitionRuleMask();
    FreeMaskBuffer(&SaveEfMask);
    FreeAlignedBuffer(&TransitionWorkPlane);
    GameSettings.EffectSkip = 0;
    MessageState.skip = MessageState.readSkip = 0;
    SetScriptVar(kVarKeepWindow, 0);
    TransitionState = TransitionStateBlock{0, 0, 0, 9, 10, 0, 0, 0, 0};
    ResetStagePlanes();
    HostClockRelease();
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  // The old picture shown (slot 9 and the screen image), the new one composed (slot 10).
  static void ResetPictures() {
    HostClockDrive(kT0);
    srand(7);
    TransitionState = TransitionStateBlock{0, 0, 0, 9, 10, 0, 0, 0, 0};
    MakeOldPicture(9);
    MakeNewPicture(10);
    CreateSlotSurface(kSlotScreenImage, kW, kH);
    CopySlot(kSlotScreenImage, 9);
    ReleaseSlot(kSlotMenuCapture);
  }
  static u32 At(int slot, int x, int y) { return ReadSurfacePixel(GetSlotSurface(slot), x, y) & 0xFFFFFF; }
  static std::vector<u8> Rgb(int slot) {
    HostSurface* s = GetSlotSurface(slot);
    return XrgbToRgb(reinterpret_cast<const u32*>(s->pixels), s->width, s->height, s->pitch);
  }
  // Starts at kT0 and steps there (the first step) and at kT0 + each of at.
  static void Run(i32 kind, u32 ms, std::initializer_list<u32> at) {
    HostClockDrive(kT0);
    StartTransition(kind, ms);
    StepTransition(kT0);
    for (u32 t : at) {
      HostClockDrive(kT0 + t);
      StepTransition(kT0 + t);
    }
  }
  static bool Near(u32 a, u32 b, int tol = 3) {
    for (int sh = 0; sh < 24; sh += 8)
      if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > tol) return false;
    return true;
  }
  HostWindow* window_ = nullptr;
};

// The middle of every drawn kind, from the two test pictures and the rule masks.
TEST_F(Transitions, EveryKindAtItsMiddleStepMatchesItsReference) {
  const i32 kinds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,  18,  19,  20,  21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,  39,  40,  41,  42,
                       43, 44, 45, 46, 127, 142, 144, 145};
  for (i32 kind : kinds) {
    ResetPictures();
    // Kind 46 rolls the picture only in its long middle part.
    Run(kind, 1000, {kind == 46 ? 400u : 500u});
    EXPECT_EQ(TransitionState.on, 1u) << "kind " << kind;
    char ref[64];
    snprintf(ref, sizeof ref, "tests/script/stage/ref/transition_%03d.png", kind);
    std::string msg;
    EXPECT_TRUE(ComparePngWithTolerance(Rgb(kSlotScreenImage), kW, kH, ref, 3, &msg)) << "kind " << kind << ": " << msg;
  }
}

TEST_F(Transitions, CrossfadeIsHalfWayAtHalfTimeAndLeavesTheNewPictureShown) {
  CreateSlotSurface(kSlotMenuCapture, kW, kH);  // a screen's picture of the last screen
  Run(25, 1000, {500});
  const u32 mid = At(kSlotScreenImage, 30, 30);
  EXPECT_TRUE(Near(mid, 0x686F57)) << std::hex << mid;
  EXPECT_TRUE(TransitionRunning());
  // Step 255 of 255 at 1000 ms is the last drawn; the frame after ends it.
  HostClockDrive(kT0 + 1000);
  StepTransition(kT0 + 1000);
  EXPECT_TRUE(Near(At(kSlotScreenImage, 30, 30), kNewAt30, 1));
  HostClockDrive(kT0 + 1015);
  StepTransition(kT0 + 1015);
  EXPECT_FALSE(TransitionRunning());
  EXPECT_EQ(TransitionState.shownSlot, 10u);
  EXPECT_EQ(TransitionState.nextSlot, 9u);
  EXPECT_EQ(At(kSlotScreenImage, 30, 30), kNewAt30);
  EXPECT_NE(GetSlotSurface(kSlotMenuCapture), nullptr);
  // A push keeps its trail there, and lets it go at its end.
  Run(30, 100, {50, 120});
  EXPECT_FALSE(TransitionRunning());
  EXPECT_EQ(GetSlotSurface(kSlotMenuCapture), nullptr);
}

// Effect skip, skipping and variable 996 at the first step of a 1000 ms transition.
TEST_F(Transitions, SkipRulesHalveOrCutAtTheFirstStep) {
  struct Case {
    u32 effectSkip, skipping, keepWindow, inputLocked;
    bool endsAtOnce, runsAt400, runsAt600;
  };
  const Case cases[] = {
      {0, 0, 0, 0, false, true, true},   // untouched
      {1, 0, 0, 0, false, true, false},  // halved: ends at 500
      {2, 0, 0, 0, true, false, false},  // cut
      {0, 1, 0, 0, true, false, false},  // skipping
      {1, 0, 1, 0, true, false, false},  // 996 with the effect skip
      {2, 0, 0, 1, false, true, true},   // the effect skip waits while input is locked
  };
  for (const Case& c : cases) {
    ResetPictures();
    GameSettings.EffectSkip = c.effectSkip;
    MessageState.skip = c.skipping;
    SetScriptVar(kVarKeepWindow, u16(c.keepWindow));
    SystemUiFlags.InputLocked = c.inputLocked;
    Run(25, 1000, {});
    EXPECT_EQ(!TransitionRunning(), c.endsAtOnce) << c.effectSkip << c.skipping << c.keepWindow;
    if (c.endsAtOnce) {
      EXPECT_EQ(At(kSlotScreenImage, 30, 30), kNewAt30);
    }
    HostClockDrive(kT0 + 400);
    StepTransition(kT0 + 400);
    EXPECT_EQ(bool(TransitionRunning()), c.runsAt400);
    HostClockDrive(kT0 + 600);
    StepTransition(kT0 + 600);
    EXPECT_EQ(bool(TransitionRunning()), c.runsAt600);
  }
  SystemUiFlags.InputLocked = 0;
}

TEST_F(Transitions, TimeLimitEndsItKeepingThisFramesDrawing) {
  HostClockDrive(kT0);
  StartTransition(25, 1000);
  TransitionState.timeLimitMs = 300;
  StepTransition(kT0);
  HostClockDrive(kT0 + 299);
  StepTransition(kT0 + 299);
  EXPECT_TRUE(TransitionRunning());
  HostClockDrive(kT0 + 300);
  StepTransition(kT0 + 300);
  EXPECT_FALSE(TransitionRunning());
  EXPECT_EQ(TransitionState.shownSlot, 10u);
  const u32 frame = At(kSlotScreenImage, 30, 30);
  EXPECT_FALSE(Near(frame, kNewAt30, 8)) << std::hex << frame;
  EXPECT_FALSE(Near(frame, kOldAt30, 8)) << std::hex << frame;
}

// Kinds that never finish on their own, or have nothing to draw with.
TEST_F(Transitions, KindsWithoutAnEndEndAtOnceOrAtTheirTimeLimit) {
  struct Case {
    i32 kind;
    u32 ms, limit;
    bool ruleMask;
    u32 runningAt[3];  // at 0, 150 and 250 ms
  };
  const Case cases[] = {
      {60, 1000, 0, true, {0, 0, 0}},     // no drawing: a cut
      {-1, 1000, 0, true, {0, 0, 0}},     // a negative script kind
      {60, 1000, 200, true, {1, 1, 0}},   // waits for its time limit
      {47, 1000, 0, true, {0, 0, 0}},     // no chip transition to wait for
      {25, 0, 0, true, {0, 0, 0}},        // no duration
      {23, 200, 0, false, {1, 1, 0}},     // no rule mask: nothing drawn, ends on its count
      {34, 200, 0, false, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    ResetPictures();
    if (!c.ruleMask) FreeTransitionRuleMask();
    HostClockDrive(kT0);
    StartTransition(c.kind, c.ms);
    TransitionState.timeLimitMs = c.limit;
    const u32 times[3] = {0, 150, 250};
    for (int i = 0; i < 3; ++i) {
      HostClockDrive(kT0 + times[i]);
      StepTransition(kT0 + times[i]);
      EXPECT_EQ(u32(TransitionRunning()), c.runningAt[i]) << "kind " << c.kind << " at " << times[i];
      if (TransitionRunning() && !c.ruleMask) {
        EXPECT_EQ(At(kSlotScreenImage, 30, 30), kOldAt30);
      }
    }
    if (!c.ruleMask) MakeRuleMask(&TransitionRuleMaskBuffer), TransitionRuleMask.loaded = 1;
  }
}

// The growing and shrinking kinds reach rectangles of no size at their ends.
TEST_F(Transitions, ZoomingKindsDrawNothingForAnEmptyRectangle) {
  for (i32 kind : {5, 10, 22, 34, 35}) {
    const u32 count = GetTransitionStepCount(u32(kind));
    for (u32 at : {0u, count * 10 - 1, count * 10}) {
      ResetPictures();
      Run(kind, count * 10, {at});
      if (kind == 5 && at == 0) {
        EXPECT_EQ(At(kSlotScreenImage, 640, 360), At(9, 640, 360));
      }
    }
  }
}

TEST_F(Transitions, MaskKindsUseTheBuiltInMaskAndNeverAStalePlane) {
  FreeTransitionRuleMask();
  memset(TransitionWorkPlane.data, 0xFF, kFullPlaneBytes);  // left by an earlier transition
  Run(27, 1000, {300});
  for (int x : {30, 640, 1250}) EXPECT_EQ(At(kSlotScreenImage, x, 360), At(9, x, 360)) << x;

  ResetPictures();
  Run(127, 1000, {100});
  int changed = 0;
  for (int x = 0; x < kW; x += 40) changed += At(kSlotScreenImage, x, 360) != At(9, x, 360);
  EXPECT_GT(changed, 3);
  EXPECT_LT(changed, kW / 40);
}

TEST_F(Transitions, StepCountsAndProgress) {
  const std::pair<u32, u32> counts[] = {{0, 1},     {25, 255}, {46, 255},        {47, 0},
                                        {125, 255}, {142, 511}, {147, 0}, {0xFFFFFFFFu, 0}};
  for (auto [kind, count] : counts) EXPECT_EQ(GetTransitionStepCount(kind), count) << kind;
  TransitionState.startTime = kT0;
  TransitionState.durationMs = 1000;
  EXPECT_EQ(GetTransitionProgressAt(255, kT0 + 500), 127u);
  EXPECT_EQ(GetTransitionProgressAt(255, kT0 + 2000), 510u);
  EXPECT_EQ(GetTransitionProgressAt(0, kT0 + 500), 0u);
  EXPECT_EQ(GetTransitionProgressAt(255, kT0 - 300), 0u);  // a start moved ahead by a pause
  TransitionState.durationMs = 0;
  EXPECT_EQ(GetTransitionProgressAt(255, kT0 + 500), 0u);
}

// Turned pictures wrap with a true modulo: sources left of or above the
// picture come from its far side.
TEST_F(Transitions, TurnedPicturesWrapOrShowBlackOutside) {
  CreateSlotSurface(kSlotMenuCapture, kW, kH);
  RotateScreenEffect(kSlotMenuCapture, 10, 90, true);
  EXPECT_EQ(At(kSlotMenuCapture, 0, 0), At(10, 1000, 440));
  EXPECT_EQ(At(kSlotMenuCapture, 5, 7), At(10, 993, 445));
  RotateScreenEffect(kSlotMenuCapture, 10, -270, false);
  EXPECT_EQ(At(kSlotMenuCapture, 0, 0), 0u);
  EXPECT_EQ(At(kSlotMenuCapture, 640, 360), At(10, 640, 360));
}

TEST_F(Transitions, HeldSpritesAreDrawnOverEveryFrameAndRearmedAtTheEnd) {
  const int slot = PlanePictureSlot(1);
  CreateSlotSurface(slot, 100, 80);
  FillSlotColor(slot, 0x00FF00);
  StagePlane& p = StagePlanes[1];
  p.present = 1;
  p.srcRect = Rect{0, 0, 100, 80};
  p.dstRect = Rect{200, 100, 300, 180};
  StagePlanes[2].animated = 1;
  TransitionPlaneHold.on = 1;
  TransitionPlaneHold.keepPlane[0] = 1;
  Run(25, 1000, {500});
  EXPECT_EQ(At(kSlotScreenImage, 250, 140), 0x00FF00u);
  EXPECT_NE(At(kSlotScreenImage, 350, 140), 0x00FF00u);
  HostClockDrive(kT0 + 1015);
  StepTransition(kT0 + 1015);
  EXPECT_EQ(At(int(TransitionState.shownSlot), 250, 140), 0x00FF00u);
  EXPECT_EQ(At(kSlotScreenImage, 250, 140), 0x00FF00u);
  EXPECT_EQ(TransitionPlaneHold.on, 0u);
  EXPECT_EQ(TransitionPlaneHold.keepPlane[0], 0u);
  EXPECT_EQ(TransitionPlaneHold.keepPlane[1], 1u);
}

// The frame composer steps the transition each frame; the script's gate
// (a running transition) opens when it ends, or at the next step after a click.
TEST_F(Transitions, FramesStepItUntilItEndsAndAClickEndsItAtTheNextFrame) {
  stage_scene::MakeStageSlots();
  HostClockDrive(kT0);
  StartTransition(25, 300);
  int frames = 0;
  for (u32 now = kT0; TransitionRunning() && frames < 100; now += 15, ++frames) {
    EXPECT_TRUE(ScriptYieldGate());
    HostClockDrive(now);
    DrawFrame(15, now, 0);
  }
  EXPECT_EQ(frames, 22);  // step 256 of 255 comes at 315 ms
  EXPECT_FALSE(ScriptYieldGate());
  HostClockDrive(kT0 + 1000);
  StartTransition(25, 300);
  DrawFrame(15, kT0 + 1000, 0);
  EXPECT_TRUE(TransitionRunning());
  EndTransitionAtNextStep();
  DrawFrame(15, kT0 + 1015, 0);
  EXPECT_FALSE(TransitionRunning());
}

TEST_F(Transitions, RuleMaskNamesThatCannotBeLoadedLeaveNoMask) {
  EXPECT_EQ(LoadTransitionRuleMask("a_name_far_too_long"), 0);
  EXPECT_EQ(TransitionRuleMask.loaded, 0u);
  EXPECT_EQ(TransitionRuleMaskBuffer.raw, nullptr);
  EXPECT_EQ(LoadTransitionRuleMask("nosuchmask"), 0);
  EXPECT_EQ(TransitionRuleMask.loaded, 0u);
}

}  // namespace
