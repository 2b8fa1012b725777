#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/display_device.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_window.h"
#include "state/user_settings.h"
#include "platform/host/host_events.h"
#include "platform/host/host_input_script.h"
#include "platform/input/input_devices.h"
#include "state/shell_state.h"
#include "shell/win_main.h"
#include "tests/shell/shell_fixture.h"

namespace {

using MainLoop = ShellFixture;

TEST_F(MainLoop, InactiveWindowReleasesHeldInputOnceAndRunsNoFrame) {
  WindowActive = 0;
  KeyboardInput.held = 0x31;
  KeyboardInput.pressed = 0x01;
  PadInput.held = 0x10;
  RunPassWork(HostTimeMs(), HostTimeMs() - 15);
  EXPECT_EQ(KeyboardInput.released, 0x31u);
  EXPECT_EQ(KeyboardInput.held | KeyboardInput.pressed, 0u);
  EXPECT_EQ(PadInput.released, 0x10u);
  RunPassWork(HostTimeMs(), HostTimeMs() - 15);
  EXPECT_EQ(KeyboardInput.released | KeyboardInput.held | PadInput.released, 0u) << "released only once";
  EXPECT_EQ(LoopCounters.framesRun, 0u);
  EXPECT_EQ(LoopCounters.presents, 2u) << "an inactive window keeps presenting its last picture";
}

TEST_F(MainLoop, PresentAndFramesFollowActivityBackgroundAndExclusiveScreen) {
  struct Case {
    u32 active, background, fullScreen, safe;
    u32 frame, present;
  } cases[] = {
      {1, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 1},  // borderless full screen still presents
      {0, 0, 1, 1, 0, 0},                                         // exclusive full screen while inactive
      {0, 1, 1, 1, 1, 1}, {0, 1, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    LoopCounters = MainLoopCounters{};
    WindowActive = c.active;
    RunInBackground = c.background;
    FullScreenMode = c.fullScreen;
    SafeMode = c.safe;
    RunPassWork(HostTimeMs(), HostTimeMs());
    EXPECT_EQ(LoopCounters.framesDrawn, c.frame) << c.active << c.background << c.fullScreen << c.safe;
    EXPECT_EQ(LoopCounters.presents, c.present) << c.active << c.background << c.fullScreen << c.safe;
  }
  SafeMode = FullScreenMode = 0;
}

// A window squeezed below the game's client size goes back to its previous
// place and size at the next present.
TEST_F(MainLoop, PresentRestoresAShrunkWindow) {
  ASSERT_EQ(InitDisplayWindowed(MainWindow, 0), 1);
  ClientWidth = 1280;
  ClientHeight = 720;
  PrevWndPos[0] = 40;
  PrevWndPos[1] = 30;
  ASSERT_TRUE(HostSetWindowForm(MainWindow, kHostFormWindowed, 200, 100, 640, 360));
  PresentFrame(MainWindow);
  i32 w = 0, h = 0;
  ASSERT_TRUE(HostGetClientSize(MainWindow, &w, &h));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  EXPECT_EQ(GameSettings.WndPos[0], 40);
  EXPECT_EQ(GameSettings.WndPos[1], 30);
  // A window of the right size stays where the player put it.
  GameSettings.WndPos[0] = 7;
  PresentFrame(MainWindow);
  EXPECT_EQ(GameSettings.WndPos[0], 7);
  ReleaseDisplay();
}

TEST_F(MainLoop, RedrawRequestRunsExactlyOneFrameWhileInactive) {
  WindowActive = 0;
  RedrawRequested = 1;
  for (int i = 0; i < 3; ++i) RunPassWork(HostTimeMs(), HostTimeMs());
  EXPECT_EQ(LoopCounters.framesDrawn, 1u);
  EXPECT_EQ(RedrawRequested, 0u);
}

TEST_F(MainLoop, StoppedLoopSkipsDrawingAndOnlyPumps) {
  // The window went away inside the frame (before the composer).
  StopMainLoop = 1;
  RunPassWork(HostTimeMs(), HostTimeMs());
  EXPECT_EQ(LoopCounters.framesRun, 1u);
  EXPECT_EQ(LoopCounters.framesDrawn, 0u);
  EXPECT_EQ(LoopCounters.presents, 0u);
  // Afterwards the loop runs no pass until the quit message ends it.
  LoopCounters = MainLoopCounters{};
  HostPostQuitMessage(0);
  EXPECT_EQ(RunMainLoop(), 0);
  EXPECT_EQ(LoopCounters.passes, 0u);
}

TEST_F(MainLoop, PassLastsAtLeastFifteenMillisecondsAndPumpsMeanwhile) {
  u32 start = HostTimeMs();
  WindowMessage m;
  EXPECT_EQ(PumpUntilPassEnds(start, &m), 1);
  EXPECT_EQ(HostTimeMs() - start, 15u);
  // A pass that overran is not shortened later: no sleep at all.
  HostClockAdvance(40);
  start = HostTimeMs() - 40;
  EXPECT_EQ(PumpUntilPassEnds(start, &m), 1);
  EXPECT_EQ(HostTimeMs() - start, 40u);
  HostPostQuitMessage(5);
  EXPECT_EQ(PumpUntilPassEnds(HostTimeMs(), &m), 0);
  EXPECT_EQ(m.wParam, 5u);
}

// On the fixed-step clock a pass lasts exactly its step and never sleeps,
// and every pass polls the input of its own moment (no timer thread): a key
// scripted for 30 ms is held from the third pass on, whatever the machine.
TEST_F(MainLoop, FixedStepPassesLastTheirStepAndReadTheirOwnInput) {
  HostClockSetFixedStep(15);
  ASSERT_EQ(HostTimeMs(), 0u);
  ASSERT_NE(InitInput(MainWindow, 0), 0);
  std::vector<HostScriptEvent> events;
  std::string err;
  ASSERT_TRUE(HostParseInputScript("30 keydown Return\n", &events, &err)) << err;
  HostInputScriptSet(events);
  HostInputScriptStart(HostTimeMs());
  StartInputTimer();
  u32 held[4] = {};
  WindowMessage m;
  for (u32& h : held) {
    const u32 now = HostTimeMs();
    RunPassWork(now, now - 15);
    h = KeyboardInput.held & kKeyBitReturn;
    HostSleepMs(100);
    EXPECT_EQ(HostTimeMs(), now) << "a sleep moves no time";
    ASSERT_EQ(PumpUntilPassEnds(now, &m), 1);
    EXPECT_EQ(HostTimeMs(), now + 15);
  }
  EXPECT_EQ(held[0] | held[1], 0u);
  EXPECT_NE(held[2] & held[3], 0u);
  ShutdownInput();
  HostInputScriptSet({});
  HostClockSetFixedStep(0);
  EXPECT_FALSE(HostClockIsDriven());
}

TEST_F(MainLoop, CloseRunsTheQuitPathAndEndsTheLoopWithZero) {
  // Without the quit question, a close is confirmed in the next frame.
  HostPostMessage(MainWindow, kWmClose, 0, 0);
  EXPECT_EQ(RunMainLoop(), 0);
  EXPECT_EQ(StopMainLoop, 1u);
  EXPECT_EQ(QuitRequested, 1u);
  EXPECT_GE(LoopCounters.framesDrawn, 1u);
}

}  // namespace
