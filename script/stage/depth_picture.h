// The depth picture, drawn between the sprite planes.
#pragma once
#include "platform/host/kelt_types.h"

void DrawDepthPicture(int targetSlot, int k);  // over the whole target when its depth is k (-1 behind all sprites)
void ReleaseDepthPicture();  // slot 13 released, the picture off, its mask freed
