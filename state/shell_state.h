// State of the program shell: the main window, the loop's flags and the
// window's form. All of it lives for the whole run; the flags hold 0 or 1.
#pragma once
#include "platform/host/kelt_types.h"

struct HostWindow;
struct HostCursor;

// One accelerator: a key without modifiers that becomes a command.
struct AcceleratorEntry {
  u8 key;       // HostKeyCode
  u32 command;
};
constexpr u32 kCommandToggleScreen = 40001;  // F5
constexpr u32 kCommandCopyText = 40002;      // C


extern void* AppInstance;
extern HostWindow* MainWindow;
extern const AcceleratorEntry* Accelerators;  // null until loaded; ends with key 0
extern HostCursor* CursorTable[2];            // [0] arrow, [1] hand

extern u32 WindowActive;       // 1 at start
extern u32 RunInBackground;    // frames go on while inactive
extern u32 RedrawRequested;    // run one frame even while inactive; cleared by every frame
extern u32 StopMainLoop;       // the window is gone; the loop only pumps
extern u32 QuitRequested;      // a quit is confirmed
extern u32 FullScreenMode;
extern u32 SafeMode;           // chosen in the start-up dialog (defined with the display settings)
extern u32 WindowsPlatform;    // 2 here: the save files read it
extern u32 SmoothTextEnabled;  // 1 at start

// Window state.
extern u32 MainWindowCreated;
extern u32 ModeSwitching;      // the display is being rebuilt; moves and display changes are ignored
extern u32 InMenuOrSizeLoop;
extern u32 PauseStartTime;     // clock value at which the game stopped running
extern u32 ClosePending;       // a close not yet confirmed (turned into the quit question)
extern i32 ClientWidth, ClientHeight;
extern i32 PrevWndPos[2];      // window position before the last move
