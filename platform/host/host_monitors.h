// The monitors the game can place its window on, and the size of the frame a
// captioned window adds around its client area.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

struct HostMonitor {
  Rect bounds;       // in desktop coordinates
  Rect workArea;     // bounds less panels and docks, in desktop coordinates
  std::string name;  // description shown to the player (UTF-8)
};

// The monitors in the system's order, the primary first. Headless: one
// 1920x1080 monitor at 0,0 named "Headless display". Never empty: when the
// system reports none, the headless monitor stands in.
std::vector<HostMonitor> HostListMonitors();

// The outer rectangle of a captioned window whose client area is the given
// rectangle. The window manager draws the frame and reports its size only for
// a window that is already mapped, so the frame counts as nothing here: the
// outer rectangle is the client rectangle.
Rect HostAdjustWindowedRect(const Rect& client);
