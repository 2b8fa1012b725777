/*
 * Hands text to SDL's clipboard, failing early while SDL video is down.
 */
#include "platform/host/host_clipboard.h"

#include <SDL.h>

bool HostSetClipboardText(const std::string& utf8) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}
