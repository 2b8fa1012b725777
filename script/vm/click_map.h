// Click maps: clickable regions of a picture from ".tbl" and a hit mask.
#pragma once
#include "platform/host/kelt_types.h"

int ClickMapLoaded();
void ClickMapMoveFocus(u32 directionBits);  // bit 0 up, 1 down, 2 left, 3 right
void ClickMapSetButton(i32 value);
void ClickMapHover(i32 x, i32 y);  // hit test into the hover region
void ClearClickMapHover();
void ClearClickMapChoice();  // forget the region chosen by a click
void ClearClickMap();  // its mask freed and the record cleared
