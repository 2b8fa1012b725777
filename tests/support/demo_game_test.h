// Test aid: a test over the sample story, started as the program starts it,
// with its own temporary user folders.
#pragma once
#include <gtest/gtest.h>

#include "platform/input/input_dispatch.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "state/user_settings.h"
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
  HostWindow* window_ = nullptr;
};

// A test of a menu over the sample story: questions are asked (Dialog on),
// the keys lead until the mouse moves, and no question or quit request
// outlives the test.
class MenuGameTest : public DemoGameTest {
 protected:
  void SetUp() override {
    GameSettings.Dialog = 1;
    DemoGameTest::SetUp();
    if (HasFatalFailure()) return;
    MouseActive = 0;
    ResetLastSystemSound();
  }
  void TearDown() override {
    CloseYesNo();
    YesNoOpen = YesNoDone = 0;
    SystemUiFlags.Quit = SystemUiFlags.Title = 0;
    DemoGameTest::TearDown();
  }
};
