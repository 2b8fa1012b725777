// Picture filters and small drawing operations on slots (rectangles are
// clamped to the screen image).
#pragma once
#include "platform/host/kelt_types.h"

u32 InvertRect(int slot, Rect* rect);
u32 ColorFilterRect(int slot, Rect* rect, int mode);  // 1 sepia, 2 false colour, else grey
u32 DrawTranslucentBox(const Rect* rect, u32 opacity, int slot, u32 r, u32 g, u32 b);  // levels 0-15
u32 BlurSlot(int slot, u8* alphaPlane, int n);

int CaptureThumbnail();  // the scene as the save thumbnail; 1 when captured
void FreeThumbnail();
