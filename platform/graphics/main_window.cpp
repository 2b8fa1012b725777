/*
 * Creates the game's window in windowed or full-screen form and switches an existing one between
 * the two. Sizes come from LoadDisplaySettings; PlaceWindowedForm keeps the stored position while
 * it is still visible on some monitor and otherwise centres the window on the chosen one.
 * ClientWidth and ClientHeight hold the client size from which the cursor is centred, so a switch
 * sets them first, then the screen fit, then the cursor. The small functions at the end pass
 * requests to the sound system or post window messages.
 */
#include "platform/graphics/main_window.h"

#include <cstdint>

#include "platform/graphics/display_device.h"
#include "platform/graphics/screen_fit.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_events.h"
#include "platform/host/host_keys.h"
#include "platform/host/host_monitors.h"
#include "platform/host/host_window.h"
#include "platform/input/input_dispatch.h"
#include "state/shell_state.h"
#include "platform/movie/movie_player.h"
#include "state/display_settings.h"
#include "state/monitor_list.h"
#include "state/user_settings.h"
#include "resources/program_texts.h"
#include "platform/sound/sound_system.h"

const AcceleratorEntry kAcceleratorTable[] = {
    {kKeyC, kCommandCopyText},
    {kKeyF5, kCommandToggleScreen},
    {0, 0},
};

namespace {
// The chosen monitor's rectangle; monitor 0 when the index names none.
Rect ChosenMonitorRect(const DisplaySettings& ds) {
  MonitorList list = {};
  BuildMonitorList(&list);
  // The 1280x720 start value serves when neither monitor lookup succeeds.
  Rect r = {0, 0, 1280, 720};
  if (!GetMonitorRect(ds.Adapter, &list, &r)) GetMonitorRect(0, &list, &r);
  FreeMonitorList(&list);
  return r;
}

bool RectOnAnyMonitor(const Rect& r) {
  MonitorList list = {};
  BuildMonitorList(&list);
  bool on = false;
  for (u32 i = 0; i < list.count && !on; ++i) {
    Rect m;
    // An overlap of one pixel is enough, touching is not: against a monitor from 0 to 1920, a left
    // edge of 1919 counts and 1920 does not.
    if (GetMonitorRect(i, &list, &m))
      on = r.left < m.right && r.right > m.left && r.top < m.bottom && r.bottom > m.top;
  }
  FreeMonitorList(&list);
  return on;
}

Point FullScreenOrigin(const DisplaySettings& ds) {
  if (SafeMode) return Point{0, 0};
  Rect m = ChosenMonitorRect(ds);
  return Point{m.left, m.top};
}

}  // namespace

void CentreCursor() {
  HostWarpCursorClient(ClientWidth / 2, ClientHeight / 2);
  Point p = {ClientWidth / 2, ClientHeight / 2};
  // Records the new position directly, without waiting for a mouse event; the client values must
  // be copied before the conversion changes p in place.
  CursorState.clientX = p.x;
  CursorState.clientY = p.y;
  ConvertDisplayPoint(&p);
  CursorState.gameX = p.x;
  CursorState.gameY = p.y;
}

Point PlaceWindowedForm(const DisplaySettings& ds, i32 clientW, i32 clientH) {
  // Placing works with the outer size including the frame, while the window calls are given the
  // client size.
  Rect outer = HostAdjustWindowedRect(Rect{0, 0, clientW, clientH});
  i32 ow = outer.right - outer.left, oh = outer.bottom - outer.top;
  // A stored position near the ends of the 32-bit range would overflow the
  // right or bottom edge: such a window is on no monitor anyway.
  i64 right = i64(GameSettings.WndPos[0]) + ow, bottom = i64(GameSettings.WndPos[1]) + oh;
  if (right <= INT32_MAX && bottom <= INT32_MAX) {
    Rect at = {GameSettings.WndPos[0], GameSettings.WndPos[1], i32(right), i32(bottom)};
    if (RectOnAnyMonitor(at)) return Point{at.left, at.top};
  }
  Rect m = ChosenMonitorRect(ds);
  i32 mw = m.right - m.left, mh = m.bottom - m.top;
  // A 1296x759 frame on a 1920x1080 monitor at (1920, 0) goes to 1920 + (960 - 648) = 2232 and 540
  // - 379 = 161.
  return Point{m.left + (mw / 2 - ow / 2), m.top + (mh / 2 - oh / 2)};
}

int CreateWindowedWindow(const DisplaySettings& ds) {
  i32 w = i32(ds.Size_Window.Width), h = i32(ds.Size_Window.Height);
  Point at = PlaceWindowedForm(ds, w, h);
  MainWindow = HostCreateWindow(kProductFullTitle, kHostFormWindowed, at.x, at.y, w, h);
  if (!MainWindow) return 0;
  HostSetWindowTopMost(MainWindow, false);
  ClientWidth = w;
  ClientHeight = h;
  return 1;
}

int CreateFullScreenWindow(const DisplaySettings& ds) {
  i32 w = i32(ds.Size_Full.Width), h = i32(ds.Size_Full.Height);
  Point at = FullScreenOrigin(ds);
  MainWindow = HostCreateWindow(kProductFullTitle, SafeMode ? kHostFormExclusive : kHostFormBorderless, at.x, at.y, w, h);
  if (!MainWindow) return 0;
  ClientWidth = w;
  ClientHeight = h;
  return 1;
}

int CreateMainWindow() {
  MainWindowCreated = 1;
  FullScreenMode = GameSettings.DisplayMode ? 1 : 0;
  DisplaySettings ds;
  LoadDisplaySettings(&ds);
  return FullScreenMode ? CreateFullScreenWindow(ds) : CreateWindowedWindow(ds);
}

void ToggleScreenMode(HostWindow* window) {
  if (!MainWindowCreated) {
    if (!SafeMode) ModeSwitching = 0;
    return;
  }
  if (HostIsWindowMinimised(window)) HostRestoreWindow(window);
  ModeSwitching = 1;
  // The display reload opens a playing movie again at its kept time.
  StopMovie();
  ReleaseMovie();
  ClearAndPresent(window);
  // The display is let go while the window still has its old form; the InitDisplay calls below set
  // it up again for the new one.
  ReleaseDisplay();

  DisplaySettings ds;
  LoadDisplaySettings(&ds);
  i32 w, h;
  int ok;
  // FullScreenMode still holds the old mode here, so this branch leaves full screen.
  if (FullScreenMode) {
    w = i32(ds.Size_Window.Width);
    h = i32(ds.Size_Window.Height);
    Point at = PlaceWindowedForm(ds, w, h);
    HostSetWindowForm(window, kHostFormWindowed, at.x, at.y, w, h);
    HostSetWindowTopMost(window, false);
    FullScreenMode = 0;
    ok = InitDisplayWindowed(window, 1);
  } else {
    w = i32(ds.Size_Full.Width);
    h = i32(ds.Size_Full.Height);
    Point at = FullScreenOrigin(ds);
    HostSetWindowForm(window, SafeMode ? kHostFormExclusive : kHostFormBorderless, at.x, at.y, w, h);
    HostShowWindow(window);
    FullScreenMode = 1;
    if (!SafeMode) {
      ok = InitDisplayWindowed(window, 1);
    } else {
      i32 bits = HostDesktopBitsPerPixel();
      // A desktop below 16 bits asks for 16, the smallest depth PixelFormat covers.
      ok = InitDisplayFullScreen(window, bits < 16 ? 16 : bits, 1);
      HostSleepMs(1000);
    }
  }
  // The message is only posted: after a failure the steps below still run before the window
  // closes.
  if (!ok) HostPostMessage(window, kWmClose, 0, 0);

  GameSettings.DisplayMode = FullScreenMode;
  ClientWidth = w;
  ClientHeight = h;
  SetDisplaySize(w, h);
  CentreCursor();
  // In safe mode this function returns with the flag still set.
  if (!SafeMode) ModeSwitching = 0;
}

void SetDisplaySize(i32 width, i32 height) {
  if (!ScreenFitObject) return;
  ScreenFitObject->screenWidth = width;
  ScreenFitObject->screenHeight = height;
  // Must follow both assignments, so that the quad is updated for the new size.
  UpdateScaleQuad(ScreenFitObject);
}

void ConvertDisplayPoint(Point* p) { WindowToGamePoint(&p->x, &p->y); }

void MinimiseMainWindow() { HostMinimiseWindow(MainWindow); }

bool IsMainWindowMinimised() { return HostIsWindowMinimised(MainWindow); }

void ResumeAllSound() {
  if (SoundSystemObject) SetAllSoundsPaused(0);
}

void PauseAllSound() {
  if (SoundSystemObject) SetAllSoundsPaused(1);
}

void RequestQuit(HostWindow* window) {
  QuitRequested = 1;
  // With a null window QuitRequested alone carries the request.
  if (window) HostPostMessage(window, kWmClose, 0, 0);
}

void SetCursorKind(u32 kind) {
  if (kind == CursorKind) return;
  // Kept even while there is no window; the message is posted only for a real change.
  CursorKind = kind;
  if (MainWindow) HostPostMessage(MainWindow, kWmSetCursor, 0, 0);
}
