#include "script/stage/stage_waits.h"

TransitionStateBlock TransitionState = {0, 0, 0, 9, 10, 0, 0, 0};
PlaneEffectStateBlock PlaneMotionState;
PlaneEffectStateBlock PlaneTweenState;
ScreenEffectStateBlock ScreenEffectState;
ViewStateBlock ViewState;
