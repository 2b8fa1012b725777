/*
 * Passes window creation and destruction straight on to the host's bare-window calls.
 */
#include "support/display_fixture.h"

#include "platform/host/host_window.h"

HostWindow* CreateTestWindow(int width, int height) { return HostCreateBareWindow(width, height); }

void DestroyTestWindow(HostWindow* window) { HostDestroyBareWindow(window); }
