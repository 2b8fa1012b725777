// For the host layer's own files only (never for game code): the SDL window
// behind the game window, on which the display creates its renderer.
#pragma once
#include <SDL.h>

SDL_Window* HostGetSdlWindow();
// The SDL window behind a host window: the game's own or a bare one.
SDL_Window* HostSdlWindow(struct HostWindow* window);

// The host key code (host_keys.h) of an SDL scancode; 0 for keys the game has no use for.
unsigned char HostKeyFromSdlScancode(SDL_Scancode sc);
