// The main window's procedure: every message of the one window, from the
// host's events to the game's screens and commands.
#pragma once
#include "platform/host/kelt_types.h"

struct HostWindow;

// 1 once the window procedure is in place.
int RegisterMainWindowClass();
i64 MainWindowProc(HostWindow* window, u32 message, u64 wParam, i64 lParam);
