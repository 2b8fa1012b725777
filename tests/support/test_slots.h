// Test aid: puts plain surfaces straight into the slot table, without the
// display, and removes them again when the fixture ends.
#pragma once
#include <vector>

#include "platform/graphics/display_state.h"

struct TestSlots {
  std::vector<int> made;
  DisplayState savedDisplay{};

  // Sets the display depth that the blitters convert through.
  explicit TestSlots(int bitsPerPixel);
  ~TestSlots();
  // Creates (or replaces) the surface of a slot; returns it.
  HostSurface* Make(int slot, int width, int height);
  void Release(int slot);
};

// A pixel of a surface as a value of its own format.
u32 GetTestPixel(const HostSurface* s, int x, int y);
void SetTestPixel(HostSurface* s, int x, int y, u32 v);
