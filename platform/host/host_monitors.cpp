#include "platform/host/host_monitors.h"

#include <SDL.h>

#include "platform/host/host_system.h"

namespace {

HostMonitor HeadlessMonitor() {
  HostMonitor m;
  m.bounds = Rect{0, 0, 1920, 1080};
  m.workArea = m.bounds;
  m.name = "Headless display";
  return m;
}

Rect FromSdl(const SDL_Rect& r) { return Rect{r.x, r.y, r.x + r.w, r.y + r.h}; }

}  // namespace

std::vector<HostMonitor> HostListMonitors() {
  std::vector<HostMonitor> list;
  if (HostIsHeadless()) {
    list.push_back(HeadlessMonitor());
    return list;
  }
  // The list is asked for before the window exists (start-up dialog,
  // settings), so the video subsystem may have to be brought up for it.
  bool started = false;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      list.push_back(HeadlessMonitor());
      return list;
    }
    started = true;
  }
  int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect b, w;
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &w) != 0) w = b;
    HostMonitor m;
    m.bounds = FromSdl(b);
    m.workArea = FromSdl(w);
    const char* name = SDL_GetDisplayName(i);
    m.name = name ? name : "Display " + std::to_string(i + 1);
    list.push_back(m);
  }
  if (started) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Leave SDL as it was found: nothing else running means not initialised
    // at all (which also lets go of its system bus connection).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  if (list.empty()) list.push_back(HeadlessMonitor());
  return list;
}

Rect HostAdjustWindowedRect(const Rect& client) { return client; }
