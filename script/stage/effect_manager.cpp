#include "script/stage/effect_manager.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 EffectManagerExists() { return 0; }
KELT_STANDIN u32 DrawEffects(const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect) {
  return 0;
}
KELT_STANDIN void ShiftEffectClocks(u32 ms) {}
KELT_STANDIN void SetEffectManagerPaused(int paused) {}
KELT_STANDIN void FreeEffectDefinitions() {}
