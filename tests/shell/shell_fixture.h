// A headless main window with its shell state reset, in temporary user
// folders, on the driven clock: the main loop and the window procedure run
// without a display, fed with synthetic messages.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/kelt_types.h"
#include "support/temp_xdg.h"

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Takes every queued message through the procedure; true when the quit message came.
  bool Pump();
  std::unique_ptr<TempXdgHome> home_;
};
