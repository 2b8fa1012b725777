// The window procedure: activation and background running, the pause timing
// of menu and move loops, painting, close and quit, display changes, the two
// accelerator commands and the mixer notification.
#include "shell/window_proc.h"

#include "state/system_ui_flags.h"
#include "message/window_chrome.h"
#include "platform/graphics/display_device.h"
#include "platform/host/host_clock.h"
#include "resources/program_texts.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_events.h"
#include "platform/host/host_window.h"
#include "platform/input/input_dispatch.h"
#include "message/message_input.h"
#include "screens/backlog_screen.h"
#include "screens/config_screen.h"
#include "state/shell_state.h"
#include "platform/movie/movie_player.h"
#include "state/display_settings.h"
#include "platform/graphics/main_window.h"
#include "state/monitor_list.h"
#include "shell/string_table.h"
#include "shell/text_entry.h"
#include "state/user_settings.h"
#include "screens/game_startup.h"
#include "screens/save_files.h"
#include "platform/host/host_files.h"
#include "screens/screen_framework.h"
#include "script/stage/timer_shift.h"

namespace {
bool ExclusiveFullScreen() { return FullScreenMode && SafeMode; }
bool BorderlessFullScreen() { return FullScreenMode && !SafeMode; }

void ShowCursorFully() {
  while (HostShowCursor(true) < 0) {
  }
  CursorState.shown = 1;
  CursorState.idle = 0;
}

// Makes up for the time the game stood still while the window was away. A
// system screen that holds the game clock makes up for the whole of its time
// when it closes, so a stop inside it moves nothing now: moved twice, every
// start would run ahead of the clock by the stop's length.
void ShiftTimersAfterWindowPause(u32 now) {
  if (!GameClockPaused()) ShiftTimers(now - PauseStartTime, 0);
}

void EndMenuOrSizeLoop(HostWindow* window) {
  // The window counts as active again unless it was minimised meanwhile.
  WindowActive = HostIsWindowMinimised(window) ? 0 : 1;
  ShiftTimersAfterWindowPause(HostTimeMs());
  InMenuOrSizeLoop = 0;
}

void OnActivate(HostWindow* window, u64 wParam) {
  u32 state = u32(wParam & 0xFFFF);
  bool minimised = ((wParam >> 16) & 0xFFFF) != 0;
  bool soundMayRun = GameSettings.DeactivePlay && !ScriptInputLocked();
  u32 oldBackground = RunInBackground;
  u32 wasActive = WindowActive;
  WindowActive = (state == 1 || state == 2) ? 1 : 0;

  bool movie = IsMovieOpen() != 0;
  if (!WindowActive && !ExclusiveFullScreen() && !movie && IsSkipOrAutoActive() && soundMayRun) {
    RunInBackground = 1;
  } else {
    RunInBackground = (movie && soundMayRun) ? 1 : 0;
    if (!RunInBackground) {
      if (WindowActive) ResumeMovie();
      else StopMovie();
    }
  }

  if (minimised) {
    StopSkipMode();
    return;
  }

  i32 cx = 0, cy = 0;
  bool inClient = HostGetCursorClientPos(&cx, &cy) && cx >= 0 && cy >= 0 && cx < ClientWidth && cy < ClientHeight;
  if (state == 2 && !inClient) {
    // Activated by a click on the frame: surfaces and sound come back, but
    // the timers are not shifted and the cursor stays where it is.
    if (WindowActive) {
      RestoreLostSurfaces();
      if (!soundMayRun) ResumeAllSound();
    } else {
      if (!RunInBackground) StopSkipMode();
      if (!soundMayRun) PauseAllSound();
    }
    return;
  }

  ShowCursorFully();
  u32 now = HostTimeMs();
  if (WindowActive) {
    if (ExclusiveFullScreen() && !inClient) CentreCursor();
    // Only a pause that really happened is made up for: an activation of a
    // window that was active already (the first focus event after start-up)
    // must not move every start time by the whole clock.
    if (!oldBackground && !wasActive) ShiftTimersAfterWindowPause(now);
    if (BorderlessFullScreen()) HostSetWindowTopMost(window, true);
    RestoreLostSurfaces();
    if (!soundMayRun) ResumeAllSound();
  } else {
    if (!RunInBackground) PauseStartTime = now;
    if (BorderlessFullScreen()) HostSetWindowTopMost(window, false);
    if (!RunInBackground) StopSkipMode();
    if (!soundMayRun) PauseAllSound();
    EndBacklogScrollDrag();
  }
}

void OnClose(HostWindow* window, i64 lParam) {
  // A close the system asks for (termination, a second interrupt) needs no question.
  if (lParam == kCloseForced) QuitRequested = 1;
  bool minimised = HostIsWindowMinimised(window);
  if (!QuitRequested && !minimised) {
    ClosePending = 1;
    return;
  }
  if (minimised) QuitRequested = 1;
  ShutdownGame();
  // A key that is gone was never the player's; one that exists and cannot
  // be written is.
  if (!SaveSettings() && HostFileExists(SettingsKeyFilePath())) ReportSaveFailure(SettingsKeyFilePath());
  DestroyTextEntry(TextEntryObject);
  TextEntryObject = nullptr;
  // The picture's renderer lives on the window and must not outlive it;
  // the release after the loop then finds nothing left to do.
  ReleaseDisplay();
  HostDestroyWindow(window);
  StopMainLoop = 1;
}

void OnDisplayChange(HostWindow* window, u64 bitsPerPixel) {
  // The change a safe-mode switch caused ends that switch: left set, every
  // later window move would go unrecorded.
  if (ExclusiveFullScreen() || ModeSwitching) {
    ModeSwitching = 0;
    return;
  }
  DisplaySettings ds;
  LoadDisplaySettings(&ds);
  MonitorList list = {};
  BuildMonitorList(&list);
  Rect size;
  if (GetMonitorSize(ds.Adapter, &list, &size)) {
    ds.Size_Full.Width = u32(size.right - size.left);
    ds.Size_Full.Height = u32(size.bottom - size.top);
  }
  SaveDisplaySettings(&ds);
  if (BorderlessFullScreen()) {
    ClientWidth = i32(ds.Size_Full.Width);
    ClientHeight = i32(ds.Size_Full.Height);
    SetDisplaySize(ClientWidth, ClientHeight);
  }
  if (bitsPerPixel < 16) {
    HostPostMessage(window, kWmClose, 0, 0);
  } else {
    if (HostIsWindowMinimised(window)) HostRestoreWindow(window);
    CloseMovie();
    ClearAndPresent(window);
    ReleaseDisplay();
    if (!InitDisplayWindowed(window, 1)) HostPostMessage(window, kWmClose, 0, 0);
    RedrawRequested = 1;
  }
  FreeMonitorList(&list);
  ModeSwitching = 0;
}
}  // namespace

int RegisterMainWindowClass() {
  HostSetWindowProc(MainWindowProc);
  return 1;
}

i64 MainWindowProc(HostWindow* window, u32 message, u64 wParam, i64 lParam) {
  if (TextEntryObject) {
    i64 result = 0;
    if (HandleTextEntryMessage(message, wParam, window, lParam, &result)) return result;
  }
  switch (message) {
    case kWmDestroy:
      HostPostQuitMessage(0);
      return 0;
    case kWmMove:
      if (!FullScreenMode && !ModeSwitching && !HostIsWindowMinimised(window)) {
        Rect r;
        if (HostGetWindowRect(window, &r)) {
          PrevWndPos[0] = GameSettings.WndPos[0];
          PrevWndPos[1] = GameSettings.WndPos[1];
          GameSettings.WndPos[0] = r.left;
          GameSettings.WndPos[1] = r.top;
        }
      }
      return 0;
    case kWmActivate:
      OnActivate(window, wParam);
      return 0;
    case kWmPaint:
      if (!ExclusiveFullScreen() && !PresentFrame(window)) {
        RestoreLostSurfaces();
        RedrawRequested = 1;
      }
      return 0;
    case kWmClose:
      OnClose(window, lParam);
      return 0;
    case kWmEraseBackground:
      return 0;
    case kWmActivateApp:
      if (WindowActive) RestoreLostSurfaces();
      return 0;
    case kWmSetCursor:
      HostSetCursor(CursorTable[CursorKind < 2 ? CursorKind : 0]);
      return 0;
    case kWmWindowPosChanging:
      if (InMenuOrSizeLoop) EndMenuOrSizeLoop(window);
      return 0;
    case kWmDisplayChange:
      OnDisplayChange(window, wParam);
      return 0;
    case kWmCommand:
      if (wParam == kCommandToggleScreen) ToggleScreenMode(window);
      else if (wParam == kCommandCopyText) CopyTextToClipboard();
      return 0;
    case kWmSysCommand:
      if (wParam == kScKeyMenu || wParam == kScScreenSave || wParam == kScMonitorPower) return 0;
      return HostDefWindowProc(window, message, wParam, lParam);
    case kWmEnterMenuLoop:
    case kWmEnterSizeMove:
      WindowActive = 0;
      PauseStartTime = HostTimeMs();
      InMenuOrSizeLoop = 1;
      return 0;
    case kWmExitMenuLoop:
    case kWmExitSizeMove:
      EndMenuOrSizeLoop(window);
      return 0;
    case kWmPowerBroadcast:
      if (wParam == kPowerQuerySuspend) {
        // The table's text is shown as it stands, never read as a format.
        ShowMessage(window, kBoxOk, kProductFullTitle, "%s", GetResString(12));
        return kBroadcastQueryDeny;
      }
      if (wParam == kPowerSuspend && ExclusiveFullScreen()) {
        FullScreenMode = 0;
        ToggleScreenMode(window);
      }
      return 0;
    case kWmImeSetContext:
      return 0;
    case kWmMixerControlChange:
      if (IsConfigSoundPageOpen()) {
        RequestConfigRedraw();
        RedrawRequested = 1;
      } else {
        RedrawRequested = 0;
      }
      return 0;
    default:
      return HostDefWindowProc(window, message, wParam, lParam);
  }
}
