#include "display_fixture.h"

#include <SDL.h>

SDL_Window* CreateTestWindow(int width, int height) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_HIDDEN);
}

void DestroyTestWindow(SDL_Window* window) {
  if (window) SDL_DestroyWindow(window);
}
