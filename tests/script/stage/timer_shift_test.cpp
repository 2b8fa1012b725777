/*
 * Sets up running and idle timers by hand, shifts them all with one call, and checks which ones
 * moved. Running effects must move by the sum of both arguments, so that they go on where they
 * stopped, while idle ones keep their old start. The state is global and there is no fixture, so
 * the test clears up at its end.
 */
#include <gtest/gtest.h>

#include "script/stage/overlay_picture.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_waits.h"
#include "script/stage/timer_shift.h"
#include "script/vm/script_tick.h"

namespace {

// What a pause moves, and what it leaves where it was.
TEST(ShiftTimers, MovesTheStartsOfRunningThingsOnlyWrappingLikeTheClock) {
  ScriptTimer = ScriptTimerBlock{1, 1, 0, 1000, 4000};
  TimedPause = TimedPauseBlock{1, 1000, 3000};
  PlaneMotionState = PlaneEffectStateBlock{};
  PlaneMotionState.on = 1;
  PlaneMotionState.startTime = 1000;
  PlaneTweenState = PlaneEffectStateBlock{};
  PlaneTweenState.startTime = 1000;  // not running
  ViewState = ViewStateBlock{};
  ViewState.tween1On = 1;
  ViewState.tween1StartTime = 1000;
  // The flag of the second tween stays 0, so its start must not move.
  ViewState.tween2StartTime = 1000;
  OverlayPicture = OverlayPictureBlock{};
  OverlayPicture.on = 1;
  OverlayPicture.slide.moving = 1;
  OverlayPicture.slide.startTime = 0xFFFFFF00u;  // wraps
  TransitionState.on = 1;
  TransitionState.startTime = 1000;
  AutoModeState = AutoModeStateBlock{1, 1, 10, 1000};

  ShiftTimers(5000, 300);

  // 4000 + 5000 + 300. For this timer the deadline moves and the start stays.
  EXPECT_EQ(ScriptTimer.deadline, 9300u);
  EXPECT_EQ(ScriptTimer.start, 1000u);
  // Stays put although the block was set up with 1 in front.
  EXPECT_EQ(TimedPause.start, 1000u);
  EXPECT_EQ(PlaneMotionState.startTime, 6300u);
  EXPECT_EQ(PlaneTweenState.startTime, 1000u);
  EXPECT_EQ(ViewState.tween1StartTime, 6300u);
  EXPECT_EQ(ViewState.tween2StartTime, 1000u);
  // The sum passes 32 bits and comes out as 5300 - 256 = 5044.
  EXPECT_EQ(OverlayPicture.slide.startTime, 0xFFFFFF00u + 5300u);
  EXPECT_EQ(TransitionState.startTime, 6300u);
  EXPECT_EQ(AutoModeState.clickWaitStart, 6300u);

  // An expired timer stays expired; a still overlay keeps its start.
  ScriptTimer = ScriptTimerBlock{0, 1, 1, 1000, 4000};
  // The overlay is still on; only its slide has stopped.
  OverlayPicture.slide.moving = 0;
  ShiftTimers(5000, 0);
  EXPECT_EQ(ScriptTimer.deadline, 4000u);
  EXPECT_EQ(OverlayPicture.slide.startTime, 0xFFFFFF00u + 5300u);

  // Slots 9 and 10 are the shown and the next picture again.
  TransitionState = TransitionStateBlock{0, 0, 0, 9, 10, 0, 0, 0};
  ViewState = ViewStateBlock{};
  OverlayPicture = OverlayPictureBlock{};
  PlaneMotionState = PlaneEffectStateBlock{};
  ScriptTimer = ScriptTimerBlock{};
  TimedPause = TimedPauseBlock{};
  AutoModeState = AutoModeStateBlock{};
}

}  // namespace
