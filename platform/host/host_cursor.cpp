/*
 * Wraps SDL cursors in handles the caller frees, and keeps one display count for the program.
 * Position and warp work through the current SDL window and do nothing useful without one.
 */
#include "platform/host/host_cursor.h"

#include "platform/host/host_input_script.h"
#include "platform/host/host_sdl_internal.h"
#include "platform/host/host_window.h"

struct HostCursor {
  SDL_Cursor* sdl;
};

namespace {
i32 g_showCount = 0;
}

HostCursor* HostLoadSystemCursor(HostCursorKind kind) {
  SDL_Cursor* c = SDL_CreateSystemCursor(kind == kHostCursorHand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
  // The dummy video driver has no cursors; the game still needs a handle.
  return new HostCursor{c};
}

void HostFreeCursor(HostCursor* c) {
  if (!c) return;
  if (c->sdl) SDL_FreeCursor(c->sdl);
  delete c;
}

void HostSetCursor(HostCursor* c) {
  if (c && c->sdl) SDL_SetCursor(c->sdl);
}

i32 HostShowCursor(bool show) {
  i32 before = g_showCount;
  g_showCount += show ? 1 : -1;
  // SDL is told only when the sign changes: 0 to -1 hides the cursor, -1 to -2 does nothing, and
  // two shows are then needed to bring it back.
  if ((before >= 0) != (g_showCount >= 0)) SDL_ShowCursor(g_showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return g_showCount;
}

bool HostGetCursorClientPos(i32* x, i32* y) {
  SDL_Window* w = HostGetSdlWindow();
  if (!w) return false;
  int gx, gy, wx, wy;
  SDL_GetGlobalMouseState(&gx, &gy);
  // SDL gives the client area's origin, so pointer 500 with window 450 yields 50.
  SDL_GetWindowPosition(w, &wx, &wy);
  *x = gx - wx;
  *y = gy - wy;
  return true;
}

void HostWarpCursorClient(i32 x, i32 y) {
  SDL_Window* w = HostGetSdlWindow();
  if (w && !HostVideoIsDummy()) SDL_WarpMouseInWindow(w, x, y);
}
