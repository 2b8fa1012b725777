#include "script/stage/ticker.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 TickerExists() { return 0; }
KELT_STANDIN void AdvanceTicker(int steps) {}
KELT_STANDIN u32 DrawTicker(const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect) {
  return 0;
}
KELT_STANDIN void InvalidateTickerPicture() {}
KELT_STANDIN void StopTicker() {}
