#include "script/stage/plane_motion.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 TickPlaneMotion() { return 0; }
KELT_STANDIN u32 UpdatePlaneTweens() { return 0; }
KELT_STANDIN int PlaneEffectStoppable() { return 0; }
KELT_STANDIN void StopAllPlaneMotion() {}
KELT_STANDIN void StartWaitMarkMotion() {}
