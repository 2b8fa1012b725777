// The ten buttons of the message bar.
#pragma once
#include "platform/host/kelt_types.h"

extern u32 BarHoverId;
void ResetBarButtonStates();
void UpdateBarButtons(i32 windowX, i32 windowY);
void DrawBarButtonsFaded(double progress);
void AdvanceBarButtonCounters(u32 ms);
i32 BarHitTest(i32 x, i32 y);
void ResetBarButtons();
