// Screen transitions: blending from the shown capture slot to the next one.
#pragma once
#include "platform/host/kelt_types.h"

void StartTransition(i32 kind, u32 ms);
void StepTransition(u32 now);  // one step of the running screen transition
int TransitionRunning();
void EndTransitionAtNextStep();  // switch the running one to kind 0
void CopyScreenToShownCapture();  // slot 1 whole into the shown capture slot
