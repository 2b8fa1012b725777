// What the frame composer draws of the system screens each frame, and the
// screen framework's calls around it.
#pragma once
#include "platform/host/kelt_types.h"

// Settings screen: returns non-zero when it drew into the next capture slot.
u32 DrawConfig(int rawSteps, u32 fullRedraw);
extern u32 ConfigRedraw;
void DrawSaveLoadPage();
void DrawShortcutMenu();
void DrawKeywordDictionary();
void DrawKeywordWindow();
void DrawBacklogScreen();
// Captures the scene behind the system menu or yes/no dialog; returns the slot it drew into.
int CaptureDialogBackdrop();
void DrawSystemMenu(int steps);
void DrawYesNo(int steps);
u32 IsYesNoFading();
void ResumeGameClock(int reason);
void LoadMenuFrames(const char* maskName, int single, int alpha);
