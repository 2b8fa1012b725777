// What the frame composer draws of the message subsystem each frame.
#pragma once
#include "platform/host/kelt_types.h"

void DrawChoiceWindow(int steps, u32 redrawBox, u32 redrawMessage);
void DrawNovelMessage(int steps, int fromBacklog, u32 dtMs);
void DrawMessageWindow(int steps, int fromBacklog, u32 dtMs);
void DrawFaceWindow();
void DrawClickWait();
void UpdateModeIcons(u32 dtMs, i32 skipKeyHeld);
// The message layer is rendered again on the next drawing.
extern u32 MessageRedrawPending;
// Entries the backlog holds (its stand-in is the input routing's).
u32 BacklogEntryCount();
