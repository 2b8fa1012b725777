#include "script/stage/transitions.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void StartTransition(i32 kind, u32 ms) {}
KELT_STANDIN void StepTransition(u32 now) {}
KELT_STANDIN int TransitionRunning() { return 0; }
KELT_STANDIN void EndTransitionAtNextStep() {}
KELT_STANDIN void CopyScreenToShownCapture() {}
