// A display on a hidden window of the dummy video driver, for tests of the
// display, the final pass and anything drawn through the renderer.
#pragma once
struct HostWindow;

// Starts SDL video (the dummy driver in headless runs) and makes a hidden
// window with a client area of width x height. Null on failure.
HostWindow* CreateTestWindow(int width, int height);
void DestroyTestWindow(HostWindow* window);
