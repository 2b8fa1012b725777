// Loading pictures from archives or loose files into surface slots, and masks.
#pragma once
#include "platform/host/kelt_types.h"

int LoadImageToSlot(const char* name, int slot, int frameNumber, const char* archive, int toneMode);  // 1/0
int LoadImageWithOverlays(int slot, u32 overlayBits, const char* archive, const char* name, int toneMode);  // 1/0
