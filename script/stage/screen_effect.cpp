#include "script/stage/screen_effect.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void UpdateViewTweens() {}
KELT_STANDIN void DrawStageView(int targetSlot, u32 nowMs) {}
KELT_STANDIN void UpdateScreenEffect(int steps) {}
KELT_STANDIN int ScreenEffectRepeating() { return 0; }
KELT_STANDIN void EndScreenEffect() {}
KELT_STANDIN int ViewSecondTweenRunning() { return 0; }
KELT_STANDIN void EndViewSecondTween() {}
KELT_STANDIN int PictureScrollMode() { return 0; }
KELT_STANDIN void ScrollPictureByStick(i32 rx, i32 ry) {}
KELT_STANDIN void ScrollPictureByWheel(i32 wheel) {}
