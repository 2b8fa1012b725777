// The depth picture: a full-screen picture with a mask that the stage draws
// between the sprite planes (behind all of them at depth -1, right after
// sprite plane k + 1 at depth k). The record is saved raw.
#pragma once
#include <cstddef>

#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"

struct DepthPictureBlock {
  u32 on;
  i32 depth;      // -1 behind all sprites, 0-5 after sprite plane depth + 1; 6 counts as -1
  u32 maskRaw;    // placeholder, written 0; the live mask is DepthPictureMask
  u32 maskPlane;  // placeholder
  char name[20];
};
static_assert(sizeof(DepthPictureBlock) == 36);
static_assert(offsetof(DepthPictureBlock, name) == 16);

extern DepthPictureBlock DepthPicture;
extern MaskBuffer DepthPictureMask;

// Loads the named picture (frame 1, at least 1280x720) into slot 13 and its
// ".msk" mask; 0 when the name does not fit, the depth is outside -1..6, or
// either file fails or their sizes differ (nothing is then loaded).
int LoadDepthPicture(const char* name, i32 depth);
void FreeDepthPicture();
void DrawDepthPicture(int targetSlot, int k);  // over the whole target when its depth is k (-1 behind all sprites)
void ReleaseDepthPicture();  // slot 13 released, the picture off, its mask freed
