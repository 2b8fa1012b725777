#include "script/stage/depth_picture.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void DrawDepthPicture(int targetSlot, int k) {}
KELT_STANDIN void ReleaseDepthPicture() {}
