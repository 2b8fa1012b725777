// Shared services of the system screens.
#pragma once
#include "platform/host/kelt_types.h"

struct HostWindow;

void SetCursorKind(u32 kind);  // 0 arrow, 1 hand
void CopyTextToClipboard();  // script name, last voice and message text

void RequestQuit(HostWindow* window);  // QuitRequested set and a close posted to the window
void PauseGameClock();
void ResumeGameClock(int reason);
u32 GameClockPaused();  // between PauseGameClock and ResumeGameClock
void CaptureSceneForMenu(int applyMos, int withWindow);
int CaptureDialogBackdrop();  // the slot the scene behind a dialog was drawn into
void ReturnToGame();
void LoadMenuFrames(const char* maskName, int single, int alpha);
