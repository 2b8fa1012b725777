/*
 * Defines the shell's shared state; whatever has no initialiser starts as zero or null.
 */
#include "state/shell_state.h"

void* AppInstance;
HostWindow* MainWindow;
const AcceleratorEntry* Accelerators;
HostCursor* CursorTable[2];

// Starts at 1 so that the window's first activation does not count as the end of a pause and shift
// the timers.
u32 WindowActive = 1;
u32 RunInBackground;
u32 RedrawRequested;
u32 StopMainLoop;
u32 QuitRequested;
u32 FullScreenMode;
u32 WindowsPlatform;
u32 SmoothTextEnabled = 1;

u32 MainWindowCreated;
u32 ModeSwitching;
u32 InMenuOrSizeLoop;
u32 PauseStartTime;
u32 ClosePending;
// The game picture's size until a window exists.
i32 ClientWidth = 1280, ClientHeight = 720;
i32 PrevWndPos[2];
