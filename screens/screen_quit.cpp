/*
 * Records a quit request and posts a close message to any window given.
 */
#include "platform/host/host_events.h"
#include "platform/shell/shell_state.h"
#include "screens/screen_framework.h"

void RequestQuit(HostWindow* window) {
  QuitRequested = 1;
  if (window) HostPostMessage(window, kWmClose, 0, 0);
}
