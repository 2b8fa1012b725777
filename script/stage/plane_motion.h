// Effect A (plane motion) and effect B (plane tweens): the steps the frame
// composer runs while they are on. Their records live in stage_waits.h.
#pragma once
#include "platform/host/kelt_types.h"

u32 TickPlaneMotion();    // 1 when the stage must be composed again
u32 UpdatePlaneTweens();  // 1 when the stage must be composed again

int PlaneEffectStoppable();  // effect A or B runs as the decide key may stop
void StopAllPlaneMotion();
void StartWaitMarkMotion();  // the stage motion of the text wait mark
