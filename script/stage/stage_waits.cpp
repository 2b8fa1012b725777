/*
 * Holds the storage, zeroed at program start, for four stage records.
 */
#include "script/stage/stage_waits.h"

PlaneEffectStateBlock PlaneMotionState;
PlaneEffectStateBlock PlaneTweenState;
ScreenEffectStateBlock ScreenEffectState;
ViewStateBlock ViewState;

