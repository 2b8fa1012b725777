#include "script/stage/overlay_picture.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 IsOverlayPictureOn() { return 0; }
KELT_STANDIN void DrawOverlayPicture(u32 nowMs) {}
