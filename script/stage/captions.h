// The chapter-title, clock and two further captions.
#pragma once
#include "platform/host/kelt_types.h"

void DrawCaptions(u32 dtMs);  // in the order chapter title, clock, the other two
void InvalidateCaptionPictures();
void ClearChapterCaption();
void StopCaptions();  // the four captions stopped, their text objects deleted
