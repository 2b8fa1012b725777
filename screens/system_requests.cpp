#include "screens/system_requests.h"

#include "platform/host/host_events.h"
#include "platform/host/kelt_standin.h"
#include "shell/shell_state.h"

// Without the quit question a close is confirmed at once, so the window closes.
KELT_STANDIN void RunSystemRequest(HostWindow* window) {
  if (!ClosePending) return;
  ClosePending = 0;
  QuitRequested = 1;
  HostPostMessage(window, kWmClose, 0, 0);
}
