#include "script/stage/timer_shift.h"

#include "script/stage/effect_manager.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/screen_effect.h"
#include "script/stage/plane_anim.h"
#include "script/stage/stage_waits.h"
#include "script/stage/weather.h"
#include "script/vm/script_tick.h"

// Only what runs is moved: a stopped or expired thing keeps its time, and
// frame-time counters and the timed pause are not clock-based starts.
void ShiftTimers(u32 ms, u32 extraMs) {
  const u32 shift = ms + extraMs;
  if (ScriptTimer.running && !ScriptTimer.expired) ScriptTimer.deadline += shift;
  ShiftPlaneAnimClocks(shift);
  if (PlaneMotionState.on) PlaneMotionState.startTime += shift;
  if (PlaneTweenState.on) PlaneTweenState.startTime += shift;
  if (ViewState.tween1On) ViewState.tween1StartTime += shift;
  if (ViewState.tween2On) ViewState.tween2StartTime += shift;
  if (OverlayPicture.on && OverlayPicture.slide.moving) OverlayPicture.slide.startTime += shift;
  if (TransitionState.on) TransitionState.startTime += shift;
  // The effect manager's own pause only freezes what it draws; its clocks
  // move with everything else, or a closed screen would leave them ahead.
  if (EffectManagerExists()) ShiftEffectClocks(shift);
  if (AutoModeState.autoMode && AutoModeState.clickWaitStarted) AutoModeState.clickWaitStart += shift;
  ShiftWeatherClocks(shift);
}
