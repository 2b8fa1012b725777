// The game's one top-level window: its two forms (a captioned window whose
// client area has the size of the display settings, or a borderless top-most
// window covering one monitor; exclusive full screen in safe mode), the switch
// between them. The window procedure is the shell's.
#pragma once
#include "platform/host/kelt_types.h"
#include "state/shell_state.h"

struct HostWindow;
struct DisplaySettings;

// The accelerator table: F5 toggles the screen mode, C copies the text.
extern const AcceleratorEntry kAcceleratorTable[];

// Sets MainWindowCreated and FullScreenMode (from the DisplayMode setting)
// and creates the window in that form into MainWindow. 1/0.
int CreateMainWindow();
int CreateWindowedWindow(const DisplaySettings& ds);
int CreateFullScreenWindow(const DisplaySettings& ds);

// Switches between the windowed and the full-screen form.
void ToggleScreenMode(HostWindow* window);

// The screen size of the screen fit (when it exists) and a client point
// converted in place to game coordinates; both do nothing without it.
void SetDisplaySize(i32 width, i32 height);
void ConvertDisplayPoint(Point* p);
// Puts the cursor in the middle of the client area, in window and game terms.
void CentreCursor();
void MinimiseMainWindow();
bool IsMainWindowMinimised();
void ResumeAllSound();
void PauseAllSound();
// QuitRequested set and a close posted to the window, which then ends the
// game without asking.
void RequestQuit(HostWindow* window);
void SetCursorKind(u32 kind);  // 0 arrow, 1 hand

// The windowed form's position: WndPos, or centred on the chosen monitor when
// that lies on no monitor.
Point PlaceWindowedForm(const DisplaySettings& ds, i32 clientW, i32 clientH);
