// Test aid: a test over the sample story, started as the program starts it,
// with its own temporary user folders.
#pragma once
#include <gtest/gtest.h>

#include "support/demo_game.h"
#include "support/temp_xdg.h"

class DemoGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = StartDemoGame();
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { StopDemoGame(window_); }
  void HidePictures() { HideDemoPictures(home_.root().c_str()); }

  TempXdgHome home_;
  SDL_Window* window_ = nullptr;
};
