// The choice window: its fade, focus and drawing.
#pragma once
#include "platform/host/kelt_types.h"

void DrawChoiceWindow(int steps, u32 redrawBox, u32 redrawMessage);
u32 ChoiceEnabledMask();  // bit i: choice i enabled
i32 ChoiceHighlight();  // -1 none
void SetChoiceHighlight(i32 choice);  // with a choice redraw
int PickChoice(i32 choice);  // backlog record, SelectChoice; 1 when chosen
int ChoiceWindowFading();
