// The slot functions of the display: every picture of the game lives in one of
// 2,048 slots, addressed by number (-1 the back buffer).
#pragma once
#include "platform/graphics/display_state.h"

int CreateSlotSurface(int slot, int width, int height);  // 1/0
void ReleaseSlot(int slot);
int GetSlotSize(int slot, int* width, int* height);      // 1/0
void FillSlotColor(int slot, u32 colorBgr);              // 0x00BBGGRR
void FillSurfaceColor(HostSurface* surface, u32 colorBgr);
void FillSlotRectBlack(int slot, const Rect* rect);
// Planar pictures: 24-bit as three planes B, G, R of width*height bytes each.
int UploadPlanesToSlot(const u8* planes, int slot, int width, int height, int frameNumber,
                       const char* archive, const char* file, int toneMode);
int UploadPlanesAt(const u8* planes, int slot, int width, int height, int x, int y, u32 overlayBits,
                   int greenKey);
void ReadDisplayPixelFormat(const HostSurface* surface);
void RunBlitList(const BlitCommand* list);
void RunSoftBlitList(const BlitCommand* list);
