// The bits an overlay on the screen image reports: 1, 2 and 4 when what it
// drew touched the message, the choice or the face window, which are then
// drawn again over it.
#pragma once
#include "platform/host/kelt_types.h"

inline bool RectsTouch(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline u32 WindowBits(const Rect& drawn, const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect) {
  u32 bits = 0;
  if (messageRect && RectsTouch(drawn, *messageRect)) bits |= 1;
  if (choiceRect && RectsTouch(drawn, *choiceRect)) bits |= 2;
  if (faceRect && RectsTouch(drawn, *faceRect)) bits |= 4;
  return bits;
}
