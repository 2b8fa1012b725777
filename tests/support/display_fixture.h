// A display on a hidden window of the dummy video driver, for tests of the
// display, the final pass and anything drawn through the renderer.
#pragma once
struct SDL_Window;

// Starts SDL video (the dummy driver in headless runs) and makes a hidden
// window with a client area of width x height. Null on failure.
SDL_Window* CreateTestWindow(int width, int height);
void DestroyTestWindow(SDL_Window* window);
