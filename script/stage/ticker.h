// Ticker text running across the screen.
#pragma once
#include "platform/host/kelt_types.h"

u32 TickerExists();
void AdvanceTicker(int steps);
u32 DrawTicker(const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect);
void InvalidateTickerPicture();
void StopTicker();  // its slot released, its text freed, stopped
