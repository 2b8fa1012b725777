/*
 * Drives the game's window, and hidden bare ones beside it, through SDL. HostVideoInit must
 * succeed before HostCreateWindow, which makes the single window held in g_sdl;
 * HostCreateBareWindow can start SDL's video by itself and keeps its windows in g_bare. A
 * HostWindow handle is the SDL pointer under another type, and Sdl checks it against both records
 * before it is used, so null or an unknown handle does nothing. The form last applied is kept
 * once, in g_form.
 */
#include "platform/host/host_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/host_clock.h"
#include "platform/host/host_events.h"
#include "platform/host/host_input_script.h"
#include "platform/host/host_sdl_memory.h"
#include "platform/host/host_sdl_internal.h"
#include "platform/host/host_system.h"

namespace {
bool g_videoUp = false;
bool g_dummy = false;
SDL_Window* g_sdl = nullptr;
HostWindowForm g_form = kHostFormWindowed;
u32 g_raiseCount = 0;

std::vector<SDL_Window*> g_bare;

// The handle is only compared, never dereferenced, so one whose window is gone can still be passed
// in; it yields null unless SDL has since given the same address to a new window.
SDL_Window* Sdl(HostWindow* w) {
  SDL_Window* s = reinterpret_cast<SDL_Window*>(w);
  if (!s) return nullptr;
  return s == g_sdl || std::find(g_bare.begin(), g_bare.end(), s) != g_bare.end() ? s : nullptr;
}

Uint32 FlagsFor(HostWindowForm form) {
  switch (form) {
    case kHostFormBorderless: return SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    case kHostFormExclusive: return SDL_WINDOW_FULLSCREEN;
    default: return 0;
  }
}

void ApplyForm(SDL_Window* w, HostWindowForm form, i32 x, i32 y, i32 cw, i32 ch) {
  if (form == kHostFormExclusive) {
    // On entering full screen SDL picks the display mode from the window's size, so the size is
    // set first. x and y play no part in this form.
    SDL_SetWindowSize(w, cw, ch);
    SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN);
    return;
  }
  // Full screen is left first because SDL does not change the border of a full-screen window.
  SDL_SetWindowFullscreen(w, 0);
  SDL_SetWindowBordered(w, form == kHostFormWindowed ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(w, form == kHostFormBorderless ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowSize(w, cw, ch);
  SDL_SetWindowPosition(w, x, y);
}

bool StartVideo() { return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; }
}  // namespace

SDL_Window* HostGetSdlWindow() { return g_sdl; }

bool HostVideoInit() {
  if (g_videoUp) return true;
  HostUseSdlLargeBlocks();
  // Our own handlers turn SIGINT/SIGTERM into a close of the window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Leave the desktop's compositor alone: the game is an ordinary window.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  g_dummy = HostIsHeadless();
  // SDL reads the driver hint while its video starts, so it has to be set before StartVideo.
  if (g_dummy) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  bool up = StartVideo();
  if (!up && !g_dummy) {
    // A display that cannot be opened makes the run headless.
    g_dummy = true;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    up = StartVideo();
  }
  if (!up) {
    fprintf(stderr, "keltivane: cannot start video: %s\n", SDL_GetError());
    return false;
  }
  std::string err;
  if (!HostInputScriptLoadFromEnv(&err)) {
    fprintf(stderr, "keltivane: input script: %s\n", err.c_str());
    // Undoes StartVideo; g_videoUp is still false, so a later HostVideoInit starts from the
    // beginning.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  if (!HostClockConfigureFromEnvironment(&err)) {
    fprintf(stderr, "keltivane: %s\n", err.c_str());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  g_videoUp = true;
  return true;
}

void HostVideoShutdown() {
  if (!g_videoUp) return;
  if (g_sdl) {
    SDL_DestroyWindow(g_sdl);
    g_sdl = nullptr;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  g_videoUp = false;
}

bool HostVideoIsDummy() { return g_dummy; }

HostWindow* HostCreateWindow(const char* title, HostWindowForm form, i32 x, i32 y, i32 cw, i32 ch) {
  if (!g_videoUp || g_sdl || cw <= 0 || ch <= 0) return nullptr;
  // Made hidden and without a place: ApplyForm sets the place while nobody can see the window
  // move.
  SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, cw, ch,
                                   SDL_WINDOW_HIDDEN | FlagsFor(form));
  if (!w) {
    fprintf(stderr, "keltivane: cannot create the window: %s\n", SDL_GetError());
    return nullptr;
  }
  g_sdl = w;
  g_form = form;
  ApplyForm(w, form, x, y, cw, ch);
  return reinterpret_cast<HostWindow*>(w);
}

bool HostSetWindowForm(HostWindow* w, HostWindowForm form, i32 x, i32 y, i32 cw, i32 ch) {
  SDL_Window* s = Sdl(w);
  if (!s || cw <= 0 || ch <= 0) return false;
  ApplyForm(s, form, x, y, cw, ch);
  g_form = form;
  return true;
}

void HostDestroyWindow(HostWindow* w) {
  SDL_Window* s = Sdl(w);
  if (!s) return;
  // Sent while the window still exists, so HostCurrentWindow still returns it during the message.
  HostSendMessage(w, kWmDestroy, 0, 0);
  SDL_DestroyWindow(s);
  g_sdl = nullptr;
}

HostWindow* HostCurrentWindow() { return reinterpret_cast<HostWindow*>(g_sdl); }

SDL_Window* HostSdlWindow(HostWindow* w) { return Sdl(w); }

HostWindow* HostCreateBareWindow(i32 width, i32 height) {
  if (width <= 0 || height <= 0) return nullptr;
  // SDL counts the starts of a subsystem, so video is started only when it is not running yet.
  // g_videoUp stays as it was: the game's window still needs HostVideoInit.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  SDL_Window* w = SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_HIDDEN);
  if (!w) return nullptr;
  g_bare.push_back(w);
  return reinterpret_cast<HostWindow*>(w);
}

void HostDestroyBareWindow(HostWindow* w) {
  // Looks only among the bare windows: the game's own handle, or one already destroyed, is
  // ignored.
  auto at = std::find(g_bare.begin(), g_bare.end(), reinterpret_cast<SDL_Window*>(w));
  if (at == g_bare.end()) return;
  SDL_DestroyWindow(*at);
  g_bare.erase(at);
}

void HostMinimiseWindow(HostWindow* w) {
  if (SDL_Window* s = Sdl(w)) SDL_MinimizeWindow(s);
}

void HostShowWindow(HostWindow* w) {
  if (SDL_Window* s = Sdl(w)) SDL_ShowWindow(s);
}

bool HostIsWindowMinimised(HostWindow* w) {
  SDL_Window* s = Sdl(w);
  return s && (SDL_GetWindowFlags(s) & SDL_WINDOW_MINIMIZED);
}

void HostRestoreWindow(HostWindow* w) {
  if (SDL_Window* s = Sdl(w)) SDL_RestoreWindow(s);
}

void HostRaiseWindow(HostWindow* w) {
  SDL_Window* s = Sdl(w);
  if (!s) return;
  // Counts requests, whether or not the desktop grants them; an unknown handle is not counted.
  ++g_raiseCount;
  SDL_RaiseWindow(s);
}

u32 HostRaiseRequestCount() { return g_raiseCount; }

void HostSetWindowTopMost(HostWindow* w, bool topMost) {
  if (SDL_Window* s = Sdl(w)) SDL_SetWindowAlwaysOnTop(s, topMost ? SDL_TRUE : SDL_FALSE);
}

HostWindowForm HostGetWindowForm(HostWindow* w) { return g_form; }

bool HostGetWindowRect(HostWindow* w, Rect* outer) {
  SDL_Window* s = Sdl(w);
  if (!s) return false;
  int x, y, cw, ch;
  SDL_GetWindowPosition(s, &x, &y);
  SDL_GetWindowSize(s, &cw, &ch);
  *outer = Rect{x, y, x + cw, y + ch};
  return true;
}

bool HostGetClientSize(HostWindow* w, i32* width, i32* height) {
  SDL_Window* s = Sdl(w);
  if (!s) return false;
  int cw, ch;
  SDL_GetWindowSize(s, &cw, &ch);
  *width = cw;
  *height = ch;
  return true;
}

bool HostRectOnAnyMonitor(const Rect& r) {
  if (!g_videoUp) return false;
  int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    // Edges that only touch do not overlap: on a monitor spanning x 0 to 1920, a rectangle with
    // left 1920 lies outside, one with left 1919 still counts.
    if (r.left < b.x + b.w && r.right > b.x && r.top < b.y + b.h && r.bottom > b.y) return true;
  }
  return false;
}

i32 HostDesktopBitsPerPixel() {
  SDL_DisplayMode m;
  if (!g_videoUp || SDL_GetDesktopDisplayMode(0, &m) != 0) return 32;
  int bpp = SDL_BITSPERPIXEL(m.format);
  // SDL reports 24 bits for formats that keep three colour bytes in a four-byte pixel; those count
  // as 32. Packed three-byte formats stay 24.
  return bpp == 24 && SDL_BYTESPERPIXEL(m.format) == 4 ? 32 : bpp;
}

void HostDisableTextInput() { SDL_StopTextInput(); }
void HostEnableTextInput() { SDL_StartTextInput(); }
