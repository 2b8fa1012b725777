// The backlog screen.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"

struct BacklogEntry;

void OpenBacklogScreen(int scriptMode);
bool IsBacklogScreenOpen();
void BacklogKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void BacklogMouseMove(i32 x, i32 y, i32 wheel);
void OnBacklogClick(i32 x, i32 y);
void CloseBacklogScreen();
void OpenBacklogFromGame();
void DrawBacklogScreen();
void EndBacklogScrollDrag();  // the left button went up, ending a scroll-bar drag
// The entry of the line selected on the screen and that line's display line
// within the entry (the voice replay asks); null when none is selected.
const BacklogEntry* BacklogScreenEntry();
u32 BacklogScreenLine();
