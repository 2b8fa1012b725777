// The game's one top-level window and the video system under it.
// Headless mode (KELTIVANE_HEADLESS=1, or no display to open) runs the same
// code on a window that nobody sees, so that the whole program can be tested.
#pragma once
#include "platform/host/kelt_types.h"

// Opaque handle of the window; under SDL it is the SDL window itself, so the
// host's other files may hand it to SDL as it is. At most one exists.
struct HostWindow;

enum HostWindowForm : u32 {
  kHostFormWindowed = 0,    // captioned, not resizable
  kHostFormBorderless = 1,  // borderless, covering one monitor, top-most
  kHostFormExclusive = 2,   // exclusive full screen (safe mode)
};

// Starts the video system (in headless mode, HostIsHeadless, its dummy driver). Also
// loads the input script named by KELTIVANE_INPUT_SCRIPT. False with a line on
// standard error when that fails.
bool HostVideoInit();
void HostVideoShutdown();
// True when the video runs on the dummy driver (headless, or no display could be opened).
bool HostVideoIsDummy();

// Creates the window hidden. x, y: top-left corner of the outer frame in
// screen coordinates; clientW/H: size of the client area. Null on failure.
HostWindow* HostCreateWindow(const char* title, HostWindowForm form, i32 x, i32 y, i32 clientW, i32 clientH);
// Changes form, place and client size of an existing window.
bool HostSetWindowForm(HostWindow* w, HostWindowForm form, i32 x, i32 y, i32 clientW, i32 clientH);
// Sends the destroy message to the window procedure, then destroys the window.
void HostDestroyWindow(HostWindow* w);
// The window that exists, or null.
HostWindow* HostCurrentWindow();

// A hidden window of width x height beside the game's own, without a window
// procedure, on which the display can be started: for tests and benchmarks
// that drive the display alone. Starts the video system when needed. Null
// on failure.
HostWindow* HostCreateBareWindow(i32 width, i32 height);
void HostDestroyBareWindow(HostWindow* w);

void HostShowWindow(HostWindow* w);
void HostMinimiseWindow(HostWindow* w);
bool HostIsWindowMinimised(HostWindow* w);
void HostRestoreWindow(HostWindow* w);
// Brings the window to the front and gives it the input focus.
void HostRaiseWindow(HostWindow* w);
void HostSetWindowTopMost(HostWindow* w, bool topMost);
HostWindowForm HostGetWindowForm(HostWindow* w);
// The window rectangle in desktop coordinates.
bool HostGetWindowRect(HostWindow* w, Rect* outer);
bool HostGetClientSize(HostWindow* w, i32* width, i32* height);
// True when any part of the rectangle (screen coordinates) lies on a monitor.
bool HostRectOnAnyMonitor(const Rect& r);
// Bits per pixel of the desktop's display mode (at least 16 in practice).
i32 HostDesktopBitsPerPixel();

// The IME and typed text are off for the game window (keys reach the game
// only as key states).
void HostDisableTextInput();
void HostEnableTextInput();

// Reported when the window has been asked to come to the front by another
// start of the program; tests observe it.
u32 HostRaiseRequestCount();
