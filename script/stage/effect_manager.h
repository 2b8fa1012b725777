// Timed effect animations from ".mat" definitions.
// Rectangle bits returned by the drawing: 1 message window, 2 choice window,
// 4 face window (the window must be drawn again).
#pragma once
#include "platform/host/kelt_types.h"

u32 EffectManagerExists();
u32 DrawEffects(const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect);
// Moves the start of every active instance by ms (resume after a pause).
void ShiftEffectClocks(u32 ms);
// While paused the effect animations keep their times (a system screen is open).
void SetEffectManagerPaused(int paused);
void FreeEffectDefinitions();  // the three definitions freed
