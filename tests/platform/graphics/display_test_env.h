// A started display on a hidden 320x200 window, fresh for each test.
#pragma once
#include <gtest/gtest.h>

#include "support/display_fixture.h"
#include "support/temp_xdg.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/surface_slots.h"

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { StartOn(320, 200); }
  void TearDown() override {
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  void StartOn(int width, int height) {
    window_ = CreateTestWindow(width, height);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
  }
  TempXdgHome home_;  // the display settings come from a fresh key
  HostWindow* window_ = nullptr;
};

// 32-bit pixel of the display at (x, y) of a slot.
inline u32 PixelAt(int slot, int x, int y) { return ReadSurfacePixel(GetSlotSurface(slot), x, y); }
