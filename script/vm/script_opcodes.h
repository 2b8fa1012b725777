// State that the flow, variable, timer and system commands own.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kChapterTitleBytes = 69;  // 68 bytes and the NUL; the last 68 bytes of a slot save
extern char ChapterTitle[kChapterTitleBytes];
// 1 while the player may scroll the background with the controller or the mouse.
extern u32 BackgroundScroll;
