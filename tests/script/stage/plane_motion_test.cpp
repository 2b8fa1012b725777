#include "script/stage/plane_motion.h"

#include <gtest/gtest.h>

#include "state/message_state.h"
#include "state/system_ui_flags.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"

namespace {

class PlaneMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStagePlanes();
    PlaneMotionState = PlaneEffectStateBlock{};
    PlaneTweenState = PlaneEffectStateBlock{};
    MessageState.skip = MessageState.readSkip = 0;
    GameSettings.EffectSkip = 0;
    SetScriptVar(kVarKeepWindow, 1);  // the message window is not part of these tests
    for (int p = 1; p < kPlaneCount; ++p) {
      StagePlanes[p].present = 1;
      StagePlanes[p].srcRect = Rect{0, 0, 200, 300};
      StagePlanes[p].dstRect = Rect{100, 50, 300, 350};
    }
  }
  void TearDown() override {
    SetScriptVar(kVarKeepWindow, 0);
    ResetStagePlanes();
    PlaneMotionState = PlaneEffectStateBlock{};
    PlaneTweenState = PlaneEffectStateBlock{};
  }
};

TEST_F(PlaneMotion, Easings) {
  EXPECT_DOUBLE_EQ(PlaneEasing(0, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(PlaneEasing(1, 0.5), 0.75);
  EXPECT_DOUBLE_EQ(PlaneEasing(2, 0.5), 0.25);
  EXPECT_DOUBLE_EQ(PlaneEasing(9, 0.5), 0.5);
}

// Codes select planes and kinds; codes naming no plane are refused.
TEST_F(PlaneMotion, MotionCodes) {
  const struct {
    u32 code;
    int plane;
  } cases[] = {{0, 0}, {6, 6}, {7, -1}, {100, -1}, {101, 1}, {106, 6}, {107, -1}, {201, 1},
               {206, 6}, {210, -1}, {211, 1}, {216, 6}, {217, -1}, {255, -1}};
  for (const auto& c : cases) EXPECT_EQ(PlaneOfMotionCode(c.code), c.plane) << c.code;
  EXPECT_EQ(DefinePlaneMotion(255, 1, 1, 100, 0, 0, 0), 0);
  ASSERT_EQ(DefinePlaneMotion(201, 5, 0, 100, 0, 0, 0), 1);
  EXPECT_EQ(StagePlanes[1].motionDirection, -1);
  ASSERT_EQ(DefinePlaneMotion(106, 5, 0, 100, 0, 0, 0), 1);
  EXPECT_EQ(StagePlanes[6].motionQuake, 1u);
  ASSERT_EQ(DefinePlaneMotion(3, 5, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(StagePlanes[3].motionOn, 0u) << "no time is already done";
}

// A move of 100 px over 1000 ms: 50 px at 500 ms, exactly 100 at the end;
// nothing moves during a 300 ms global delay.
TEST_F(PlaneMotion, LinearMoveWithGlobalDelay) {
  DefinePlaneMotion(1, 100, -40, 1000, 0, 0, 0);
  StartPlaneMotion(0, 0, 0, 300, 10000);
  EXPECT_EQ(TickPlaneMotionAt(10299), 0u);
  EXPECT_EQ(StagePlanes[1].dstRect.left, 100);
  EXPECT_EQ(TickPlaneMotionAt(10300 + 500), 1u);
  EXPECT_EQ(StagePlanes[1].dstRect.left, 150);
  EXPECT_EQ(StagePlanes[1].dstRect.top, 30);
  EXPECT_EQ(TickPlaneMotionAt(10300 + 1000), 1u);
  EXPECT_EQ(StagePlanes[1].dstRect.left, 200);
  EXPECT_EQ(StagePlanes[1].dstRect.right, 400);
  EXPECT_EQ(StagePlanes[1].motionOn, 0u);
  EXPECT_EQ(PlaneMotionState.on, 0u);
}

// Quakes stay within the amplitude and end on the base; amplitude -1 does
// not divide by zero: it does not move.
TEST_F(PlaneMotion, QuakeStaysInsideItsAmplitude) {
  DefinePlaneMotion(101, 10, -1, 1000, 0, 0, 0);
  StartPlaneMotion(0, 0, 0, 0, 0);
  for (u32 t = 1; t < 1000; t += 37) {
    TickPlaneMotionAt(t);
    const Rect& r = StagePlanes[1].dstRect;
    EXPECT_GE(r.left, 95);
    EXPECT_LE(r.left, 105);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.top, 50);
  }
  TickPlaneMotionAt(1000);
  EXPECT_EQ(StagePlanes[1].dstRect.left, 100);
}

// A fade-out to white of the background leaves a white, absent background.
TEST_F(PlaneMotion, BackgroundFadeOutLeavesItsColour) {
  StagePlanes[0].present = 1;
  StagePlanes[0].srcRect = Rect{0, 0, 1280, 720};
  DefinePlaneMotion(0, 0, 0, 400, -2, 400, 0);
  StartPlaneMotion(1, 0, 0, 0, 0);
  TickPlaneMotionAt(400);
  EXPECT_EQ(StagePlanes[0].present, 0u);
  EXPECT_EQ(StagePlanes[0].fillColour, 0x00FFFFFFu);
}

// Fast mode 2 while skipping: every plane ends within 100 ms, and one that
// was to appear from hidden stays hidden. Mode 0 thirds the times.
TEST_F(PlaneMotion, FastForward) {
  StagePlanes[2].present = 0;
  DefinePlaneMotion(1, 90, 0, 3000, 0, 0, 600);
  DefinePlaneMotion(2, 90, 0, 3000, 0, 0, 0);
  MessageState.skip = 1;
  StartPlaneMotion(0, 0, 2, 900, 0);
  EXPECT_EQ(StagePlanes[2].motionOn, 0u);
  EXPECT_EQ(StagePlanes[1].motionDurationMs, 100u);
  TickPlaneMotionAt(100);
  EXPECT_EQ(StagePlanes[1].dstRect.left, 190);
  EXPECT_EQ(PlaneMotionState.on, 0u);
  MessageState.skip = 0;
  DefinePlaneMotion(3, 90, 0, 3000, 0, 0, 600);
  FastForwardPlaneTweens(kEffectMotionBit, 0);
  EXPECT_EQ(StagePlanes[3].motionDurationMs, 1000u);
  EXPECT_EQ(StagePlanes[3].motionDelayMs, 200u);
}

// A tween scales and turns, and a tween back to 100 % and a whole turn
// switches the transform off.
TEST_F(PlaneMotion, TweenScalesTurnsAndReturnsToIdentity) {
  DefinePlaneTween(1, 50, 50, 1, 900, 1000, 0, 0, 0);
  StartPlaneTweens(0, 0, 0, 0, 0);
  EXPECT_EQ(UpdatePlaneTweensAt(500), 1u);
  EXPECT_DOUBLE_EQ(StagePlanes[1].xScale, 0.75);
  EXPECT_DOUBLE_EQ(StagePlanes[1].angle, 45.0);
  EXPECT_EQ(StagePlanes[1].transformOn, 1u);
  UpdatePlaneTweensAt(1000);
  EXPECT_DOUBLE_EQ(StagePlanes[1].angle, 90.0);
  EXPECT_EQ(PlaneTweenState.on, 0u);
  DefinePlaneTween(1, 100, 100, 1, 2700, 1000, 0, 0, 0);
  StartPlaneTweens(0, 0, 0, 0, 2000);
  UpdatePlaneTweensAt(3000);
  EXPECT_DOUBLE_EQ(StagePlanes[1].angle, 360.0);
  EXPECT_EQ(StagePlanes[1].transformOn, 0u);
}

// The background zoom centre moves toward the target; a scale passing
// through 0 does not divide by zero.
TEST_F(PlaneMotion, ZoomCentreFollowsTheTarget) {
  StagePlanes[0].present = 1;
  StagePlanes[0].srcRect = Rect{0, 0, 1280, 720};
  ZoomTarget = Point{840, 360};
  DefinePlaneTween(0, 200, 200, 0, 0, 1000, 0, 0, 0);
  StartPlaneTweens(0, 0, 0, 0, 0);
  UpdatePlaneTweensAt(500);
  EXPECT_EQ(ZoomCentre.x, 640 + int(0.5 * 200 * 2.0 / 1.5));
  EXPECT_EQ(ZoomCentre.y, 360);
  UpdatePlaneTweensAt(1000);
  EXPECT_EQ(ZoomCentre.x, 840);
  StagePlanes[0].xScale = StagePlanes[0].yScale = -1.0;
  ZoomCentre = Point{640, 360};
  DefinePlaneTween(0, 100, 100, 0, 0, 1000, 0, 0, 0);
  StartPlaneTweens(0, 0, 0, 0, 0);
  UpdatePlaneTweensAt(500);  // the scale is exactly 0 here
  EXPECT_EQ(ZoomCentre.x, 740);
}

}  // namespace

// The decide key may stop an effect once its global delay has passed, and
// effect A only while the window goes or no message shows. Stopping ends
// every plane where it would have ended: moved, scaled, a leaving plane gone.
TEST_F(PlaneMotion, DecideFinishesTheEffectsAtOnce) {
  struct Case {
    const char* what;
    u32 motionOn, tweenOn, delayPending, keepWindow, messageActive;
    int stoppable;
  } cases[] = {
      {"nothing runs", 0, 0, 0, 0, 0, 0},
      {"effect A", 1, 0, 0, 0, 1, 1},
      {"effect A in its delay", 1, 0, 1, 0, 0, 0},
      {"effect A keeping the window, no message", 1, 0, 0, 1, 0, 1},
      {"effect A keeping the window over a message", 1, 0, 0, 1, 1, 0},
      {"effect B", 0, 1, 0, 0, 1, 1},
      {"effect B keeping the window", 0, 1, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    PlaneMotionState = PlaneEffectStateBlock{0, c.delayPending, c.motionOn, c.keepWindow, 0, 0};
    PlaneTweenState = PlaneEffectStateBlock{0, c.delayPending, c.tweenOn, c.keepWindow, 0, 0};
    MessageState.active = c.messageActive;
    EXPECT_EQ(PlaneEffectStoppable(), c.stoppable) << c.what;
  }
  MessageState.active = 0;

  DefinePlaneMotion(1, 100, 0, 1000, 0, 0, 0);
  DefinePlaneMotion(2, 0, 0, 1000, -1, 1000, 200);  // leaves after a delay
  DefinePlaneTween(3, 50, 50, 1, 900, 1000, 0, 0, 300);
  StartPlaneMotion(0, 0, 0, 0, 10000);
  StartPlaneTweens(0, 0, 0, 500, 10000);  // still in its global delay
  TickPlaneMotionAt(10100);
  ASSERT_EQ(StagePlanes[1].dstRect.left, 110);
  StopAllPlaneMotion();
  // The next step of each effect finishes it and asks for a composition.
  EXPECT_EQ(TickPlaneMotionAt(10101), 1u);
  EXPECT_EQ(UpdatePlaneTweensAt(10101), 1u);
  EXPECT_EQ(StagePlanes[1].dstRect.left, 200);
  EXPECT_EQ(StagePlanes[2].present, 0u);
  EXPECT_DOUBLE_EQ(StagePlanes[3].xScale, 0.5);
  EXPECT_DOUBLE_EQ(StagePlanes[3].angle, 90.0);
  EXPECT_EQ(PlaneMotionState.on, 0u);
  EXPECT_EQ(PlaneTweenState.on, 0u);
}
