// An installation folder with a display on a hidden window: for tests that
// load pictures from archives into surface slots and draw over the screen
// image (slot 1, made at 1280x720).
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/files/files_fixture.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "support/display_fixture.h"

class DisplayInstallFolder : public InstallFolder {
 protected:
  void SetUp() override {
    InstallFolder::SetUp();
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    CreateSlotSurface(kSlotScreenImage, 1280, 720);
  }
  void TearDown() override {
    ReleaseDisplay();
    DestroyTestWindow(window_);
    InstallFolder::TearDown();
  }
  // The screen image's pixel as 0x00RRGGBB.
  static u32 ScreenAt(int x, int y) { return ReadSurfacePixel(GetSlotSurface(kSlotScreenImage), x, y) & 0xFFFFFF; }
  HostWindow* window_ = nullptr;
};

// A frame of one colour, placed at (x, y).
inline ZelWriteFrame SolidFrame(u32 w, u32 h, u8 r, u8 g, u8 b, i32 x = 0, i32 y = 0) {
  std::vector<u8> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < size_t(w) * h; ++i) rgb[3 * i] = r, rgb[3 * i + 1] = g, rgb[3 * i + 2] = b;
  return ZelWriteFrame{w, h, x, y, 0, PlanesFromRgb(rgb.data(), w, h), {}};
}

// An 8-bit mask frame of one value.
inline ZelWriteFrame FlatMask(u32 w, u32 h, u8 v) {
  return ZelWriteFrame{w, h, 0, 0, 0, std::vector<u8>(size_t(w) * h, v), GreyPalette()};
}
