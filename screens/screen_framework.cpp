#include "screens/screen_framework.h"

#include "platform/host/host_events.h"
#include "platform/host/kelt_standin.h"
#include "shell/shell_state.h"

KELT_STANDIN void RequestQuit(HostWindow* window) {
  QuitRequested = 1;
  if (window) HostPostMessage(window, kWmClose, 0, 0);
}
KELT_STANDIN void SetCursorKind(u32 kind) {}
KELT_STANDIN void CopyTextToClipboard() {}
KELT_STANDIN void PauseGameClock() {}
KELT_STANDIN void ResumeGameClock(int reason) {}
KELT_STANDIN u32 GameClockPaused() { return 0; }
KELT_STANDIN void CaptureSceneForMenu(int applyMos, int withWindow) {}
KELT_STANDIN int CaptureDialogBackdrop() { return 0; }
KELT_STANDIN void ReturnToGame() {}
KELT_STANDIN void LoadMenuFrames(const char* maskName, int single, int alpha) {}
