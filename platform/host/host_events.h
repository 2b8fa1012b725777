// The window-message queue: what happens to the window (activation, close,
// move, paint, display change, the accelerator keys) arrives as messages that
// the window procedure handles, in the order it happened. SIGINT arrives as a
// close of the window, as the player's close button (the game may ask first);
// a second SIGINT, and SIGTERM, as a close that is already confirmed
// (kCloseForced): the system asks the program to end, and a question nobody
// answers must not keep it alive.
#pragma once
#include "platform/host/kelt_types.h"

struct HostWindow;

enum WindowMessageId : u32 {
  kWmNull = 0,
  kWmDestroy,
  kWmMove,               // the window moved
  kWmActivate,           // wParam: low word 1 active, 2 click-active, 0 inactive; high word non-zero: minimised
  kWmPaint,
  kWmClose,              // lParam: kCloseForced for a close that needs no question
  kWmEraseBackground,
  kWmActivateApp,        // wParam: 1 the program became active
  kWmSetCursor,
  kWmWindowPosChanging,
  kWmDisplayChange,      // wParam: bits per pixel of the new mode
  kWmCommand,            // wParam: command id (accelerators)
  kWmSysCommand,         // wParam: one of the kSc values
  kWmEnterMenuLoop,
  kWmExitMenuLoop,
  kWmEnterSizeMove,
  kWmExitSizeMove,
  kWmPowerBroadcast,     // wParam: kPowerQuerySuspend or kPowerSuspend
  kWmImeSetContext,
  kWmImeComposition,
  kWmImeNotify,
  kWmMixerControlChange,
  kWmKeyDown,            // wParam: HostKeyCode; lParam: modifier bits (kKeyModShift...)
  kWmQuit,               // wParam: exit code
};

enum : i64 { kCloseForced = 1 };
enum : u64 { kScKeyMenu = 1, kScScreenSave = 2, kScMonitorPower = 3, kScClose = 4 };
enum : u64 { kPowerQuerySuspend = 0, kPowerSuspend = 4 };
enum : i64 { kBroadcastQueryDeny = 0x424D5144 };
enum : i64 { kKeyModShift = 1, kKeyModCtrl = 2, kKeyModAlt = 4 };

struct WindowMessage {
  HostWindow* window;  // null for a thread message (the quit message)
  u32 message;         // WindowMessageId
  u64 wParam;
  i64 lParam;
};

typedef i64 (*HostWindowProc)(HostWindow* window, u32 message, u64 wParam, i64 lParam);

// The procedure that HostDispatchMessage and HostSendMessage call.
void HostSetWindowProc(HostWindowProc proc);
// The default handling of a message nobody handles (0; a system close command
// becomes a close message).
i64 HostDefWindowProc(HostWindow* window, u32 message, u64 wParam, i64 lParam);

// Appends a message to the queue.
void HostPostMessage(HostWindow* window, u32 message, u64 wParam, i64 lParam);
// Queues the quit message; it is handed out once the queue is otherwise empty.
void HostPostQuitMessage(i32 exitCode);
// Calls the window procedure at once.
i64 HostSendMessage(HostWindow* window, u32 message, u64 wParam, i64 lParam);

// Gathers what happened since the last call (window events, signals, raise
// requests, scripted window events) and reports whether a message waits;
// with remove, the first message is taken into *out.
bool HostPeekMessage(WindowMessage* out, bool remove);
void HostDispatchMessage(const WindowMessage* msg);

// Drops every queued message and the quit message (tests).
void HostResetMessages();
// Queues the desktop's note that the current window gained or lost the
// focus, as another window taking it would (tests). False when it cannot.
bool HostPushFocusChange(bool gained);

// How many stopping signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) have arrived
// since the start, for waits outside the message loop (the start-up dialog).
int HostStopSignalCount();

// Installs the signal handlers: SIGINT as a close to confirm, SIGTERM, SIGHUP
// and SIGQUIT as a confirmed close; SIGXFSZ is ignored.
void HostInstallSignalHandlers();
