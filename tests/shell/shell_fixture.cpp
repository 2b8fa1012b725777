/*
 * Builds and takes down the headless window that the shell tests share. SetUp clears leftover
 * messages and resets the global shell state before the window exists, so that whatever creating
 * it changes is kept; TearDown undoes the steps and must cope with a test that has already closed
 * its window.
 */
#include "tests/shell/shell_fixture.h"

#include <cstdlib>

#include "platform/graphics/display_device.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_events.h"
#include "platform/host/host_window.h"
#include "platform/input/input_devices.h"
#include "platform/graphics/main_window.h"
#include "shell/window_proc.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "shell/win_main.h"

void ShellFixture::SetUp() {
  home_ = std::make_unique<TempXdgHome>();
  setenv("XDG_RUNTIME_DIR", home_->root().c_str(), 1);
  ASSERT_TRUE(HostVideoInit());
  HostResetMessages();
  HostClockDrive(100000);
  GameSettings = GameSettingsBlock{};
  WindowActive = 1;
  RunInBackground = RedrawRequested = StopMainLoop = QuitRequested = 0;
  FullScreenMode = SafeMode = 0;
  MainWindowCreated = ModeSwitching = InMenuOrSizeLoop = PauseStartTime = ClosePending = 0;
  KeyboardInput = InputRecord{};
  PadInput = InputRecord{};
  LoopCounters = MainLoopCounters{};
  ASSERT_TRUE(RegisterMainWindowClass());
  ASSERT_TRUE(CreateMainWindow());
  Accelerators = kAcceleratorTable;
}

void ShellFixture::TearDown() {
  ReleaseDisplay();
  // The window may be gone already, and TearDown also runs when SetUp stopped at a failed ASSERT.
  if (HostCurrentWindow()) HostDestroyWindow(HostCurrentWindow());
  MainWindow = nullptr;
  HostResetMessages();
  HostSetWindowProc(nullptr);
  HostClockRelease();
  HostVideoShutdown();
  unsetenv("XDG_RUNTIME_DIR");
  home_.reset();
}

bool ShellFixture::Pump() {
  WindowMessage m;
  return PumpMessages(&m) == 0;
}
