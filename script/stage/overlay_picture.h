// The overlay picture sliding over the stage.
#pragma once
#include "platform/host/kelt_types.h"

u32 IsOverlayPictureOn();
void DrawOverlayPicture(u32 nowMs);
