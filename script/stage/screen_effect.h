// The screen effect (scroll, wave, shake, tint) and the view with its tweens.
#pragma once
#include "platform/host/kelt_types.h"

void UpdateViewTweens();
void DrawStageView(int targetSlot, u32 nowMs);  // the view's part of the composition
void UpdateScreenEffect(int steps);
int ScreenEffectRepeating();
void EndScreenEffect();  // window back at its default place, message redraw
int ViewSecondTweenRunning();
void EndViewSecondTween();
int PictureScrollMode();
void ScrollPictureByStick(i32 rx, i32 ry);
void ScrollPictureByWheel(i32 wheel);
