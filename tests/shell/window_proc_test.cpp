/*
 * Feeds window messages to MainWindowProc and checks the shell's globals, the form of the window
 * and the stored settings. Send calls the procedure directly, so its effects are there on return.
 * HostPostMessage followed by Pump is used where a message has to pass through the loop, as the F5
 * accelerator does. The tests work on shared globals such as WindowActive, FullScreenMode,
 * ModeSwitching and SafeMode, and time is moved on with HostClockAdvance.
 */
#include <gtest/gtest.h>

#include "platform/host/host_clock.h"
#include "platform/host/host_events.h"
#include "platform/host/host_keys.h"
#include "platform/host/host_window.h"
#include "state/display_settings.h"
#include "platform/graphics/main_window.h"
#include "shell/window_proc.h"
#include "state/shell_state.h"
#include "shell/text_entry.h"
#include "state/user_settings.h"
#include "tests/shell/shell_fixture.h"

namespace {

using WindowProc = ShellFixture;

i64 Send(u32 message, u64 wParam = 0, i64 lParam = 0) { return MainWindowProc(MainWindow, message, wParam, lParam); }

TEST_F(WindowProc, CloseOnlyAsksUntilTheQuitIsConfirmed) {
  Send(kWmClose);
  EXPECT_EQ(ClosePending, 1u);
  EXPECT_EQ(StopMainLoop, 0u);
  EXPECT_NE(HostCurrentWindow(), nullptr);
  // With QuitRequested set, the same message that only raised ClosePending before now destroys the
  // window and stops the loop.
  QuitRequested = 1;
  Send(kWmClose);
  EXPECT_EQ(StopMainLoop, 1u);
  EXPECT_EQ(HostCurrentWindow(), nullptr);
  EXPECT_TRUE(Pump()) << "destroying the window posts the quit message";
}

TEST_F(WindowProc, ForcedCloseQuitsWithoutTheQuestion) {
  // The flag travels in lParam. The procedure sets QuitRequested itself, so no earlier answer is
  // needed.
  Send(kWmClose, 0, kCloseForced);
  EXPECT_EQ(QuitRequested, 1u);
  EXPECT_EQ(StopMainLoop, 1u);
}

TEST_F(WindowProc, MenuAndSizeLoopsStopAndRestartTheGame) {
  for (u32 enter : {u32(kWmEnterMenuLoop), u32(kWmEnterSizeMove)}) {
    // Taken before the message, so that the recorded start of the pause can be compared exactly.
    u32 t0 = HostTimeMs();
    Send(enter);
    EXPECT_EQ(WindowActive, 0u);
    EXPECT_EQ(InMenuOrSizeLoop, 1u);
    EXPECT_EQ(PauseStartTime, t0);
    HostClockAdvance(700);
    Send(enter == kWmEnterMenuLoop ? kWmExitMenuLoop : kWmExitSizeMove);
    EXPECT_EQ(WindowActive, 1u);
    EXPECT_EQ(InMenuOrSizeLoop, 0u);
  }
  // A position change ends a loop only while one runs.
  Send(kWmEnterSizeMove);
  Send(kWmWindowPosChanging);
  EXPECT_EQ(InMenuOrSizeLoop, 0u);
  // No loop runs now, so the 0 set by hand has to survive. Otherwise merely moving an inactive
  // window would set the game going again.
  WindowActive = 0;
  Send(kWmWindowPosChanging);
  EXPECT_EQ(WindowActive, 0u);
}

TEST_F(WindowProc, ActivationRemembersThePauseAndShowsTheCursor) {
  Send(kWmActivate, 0);
  EXPECT_EQ(WindowActive, 0u);
  EXPECT_EQ(RunInBackground, 0u);
  EXPECT_EQ(PauseStartTime, HostTimeMs());
  HostClockAdvance(300);
  Send(kWmActivate, 1);
  EXPECT_EQ(WindowActive, 1u);
  // Minimising: inactive and nothing else.
  u32 pause = PauseStartTime;
  // Time moves on so that a newly written PauseStartTime would differ from the saved one.
  HostClockAdvance(300);
  // The low word 0 means deactivated, and a nonzero high word means minimised.
  Send(kWmActivate, u64(1) << 16);
  EXPECT_EQ(WindowActive, 0u);
  EXPECT_EQ(PauseStartTime, pause);
}

TEST_F(WindowProc, SuspendIsRefusedAndExclusiveScreenIsRebuiltAfterIt) {
  EXPECT_EQ(Send(kWmPowerBroadcast, kPowerQuerySuspend), kBroadcastQueryDeny);
  SafeMode = 1;
  // Only the variable is set and no switch is run, so the exclusive form found below is the work
  // of the suspend message.
  FullScreenMode = 1;
  Send(kWmPowerBroadcast, kPowerSuspend);
  EXPECT_EQ(FullScreenMode, 1u) << "switched back into exclusive full screen";
  EXPECT_EQ(HostGetWindowForm(MainWindow), kHostFormExclusive);
  EXPECT_EQ(ModeSwitching, 1u) << "in safe mode the next display change clears it";
  SafeMode = 0;
  FullScreenMode = 0;
  ModeSwitching = 0;
  Send(kWmPowerBroadcast, kPowerSuspend);
  EXPECT_EQ(FullScreenMode, 0u) << "a window is left alone";
}

TEST_F(WindowProc, F5AcceleratorTogglesTheFormAndCIsTaken) {
  DisplaySettings ds;
  LoadDisplaySettings(&ds);
  // 1600x900 differs from both the 1280x720 window and the 1920x1080 monitor, so the client size
  // checked below shows which of the three was used.
  ds.Size_Full = DisplaySize{1600, 900};
  SaveDisplaySettings(&ds);
  HostPostMessage(MainWindow, kWmKeyDown, kKeyF5, 0);
  EXPECT_FALSE(Pump());
  EXPECT_EQ(FullScreenMode, 1u);
  EXPECT_EQ(GameSettings.DisplayMode, 1u);
  EXPECT_EQ(HostGetWindowForm(MainWindow), kHostFormBorderless);
  EXPECT_EQ(ModeSwitching, 0u);
  EXPECT_EQ(ClientWidth, 1600) << "the client takes the full-screen size of the settings";
  EXPECT_EQ(ClientHeight, 900);
  HostPostMessage(MainWindow, kWmKeyDown, kKeyF5, kKeyModCtrl);  // with a modifier: not the accelerator
  EXPECT_FALSE(Pump());
  EXPECT_EQ(FullScreenMode, 1u);
  HostPostMessage(MainWindow, kWmKeyDown, kKeyF5, 0);
  // C follows F5 in the queue, and the form found afterwards is the one F5 alone gives.
  HostPostMessage(MainWindow, kWmKeyDown, kKeyC, 0);
  EXPECT_FALSE(Pump());
  EXPECT_EQ(FullScreenMode, 0u);
  EXPECT_EQ(HostGetWindowForm(MainWindow), kHostFormWindowed);
  EXPECT_EQ(ClientWidth, 1280);
  EXPECT_EQ(ClientHeight, 720);
}

TEST_F(WindowProc, MoveRecordsThePreviousPositionOnlyForAWindow) {
  GameSettings.WndPos[0] = 11;
  GameSettings.WndPos[1] = 22;
  // The old WndPos has to be copied to PrevWndPos before the new position replaces it.
  Send(kWmMove);
  EXPECT_EQ(PrevWndPos[0], 11);
  EXPECT_EQ(PrevWndPos[1], 22);
  FullScreenMode = 1;
  GameSettings.WndPos[0] = 99;
  Send(kWmMove);
  // In full screen the move is not recorded, so the window's own place is still known when it
  // comes back.
  EXPECT_EQ(GameSettings.WndPos[0], 99);
  FullScreenMode = 0;
}

TEST_F(WindowProc, WindowedFormKeepsItsPlaceOrIsCentredWhenThatIsOffEveryMonitor) {
  // Headless there is one 1920x1080 monitor at 0,0.
  DisplaySettings ds;
  LoadDisplaySettings(&ds);
  // Centred means ((1920 - 1280) / 2, (1080 - 720) / 2) = (320, 180). At x = -1200 the right edge
  // lies at 80, so a strip of the window still shows; at -1280 it lies at 0 and nothing does.
  struct Case {
    i32 x, y;
    Point want;
  } cases[] = {
      {100, 50, {100, 50}},        // on the monitor: kept
      {-1200, 0, {-1200, 0}},      // partly on it: kept
      {5000, 5000, {320, 180}},    // a monitor that was removed: centred
      {-1280, -720, {320, 180}},   // touching the corner only
      {INT32_MAX, INT32_MAX, {320, 180}},  // a hand-edited value whose edge would overflow
      {INT32_MIN, INT32_MIN, {320, 180}},
  };
  for (const Case& c : cases) {
    GameSettings.WndPos[0] = c.x;
    GameSettings.WndPos[1] = c.y;
    Point p = PlaceWindowedForm(ds, 1280, 720);
    EXPECT_EQ(p.x, c.want.x) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.want.y) << c.x << "," << c.y;
  }
}

TEST_F(WindowProc, DisplayChangeStoresTheMonitorSizeAndRequestsARedraw) {
  // wParam is the colour depth in bits. lParam, where this message carries the new size, is 0
  // here, so the stored 1920x1080 was asked of the monitor.
  Send(kWmDisplayChange, 32);
  EXPECT_EQ(RedrawRequested, 1u);
  DisplaySettings ds;
  LoadDisplaySettings(&ds);
  EXPECT_EQ(ds.Size_Full.Width, 1920u);
  EXPECT_EQ(ds.Size_Full.Height, 1080u);
  Send(kWmDisplayChange, 8);  // too few colours: the window closes like a close by the player
  // The close is found in the queue, so the handler posts it and does not close the window within
  // the display change.
  WindowMessage m;
  ASSERT_TRUE(HostPeekMessage(&m, true));
  EXPECT_EQ(m.message, kWmClose);
}

TEST_F(WindowProc, SafeModeSwitchEndsWithTheDisplayChangeItCaused) {
  SafeMode = 1;
  ToggleScreenMode(MainWindow);  // to exclusive full screen
  ToggleScreenMode(MainWindow);  // back to the window
  EXPECT_EQ(ModeSwitching, 1u) << "safe mode waits for the display change";
  Send(kWmDisplayChange, 32);
  EXPECT_EQ(ModeSwitching, 0u);
  // 11 is a marker: it is replaced only if the move is recorded, which a ModeSwitching left at 1
  // would prevent.
  GameSettings.WndPos[0] = 11;
  Send(kWmMove);
  EXPECT_NE(GameSettings.WndPos[0], 11) << "moves are recorded again";
  SafeMode = 0;
}

TEST_F(WindowProc, MixerChangeOutsideTheSoundPageDropsTheRedraw) {
  // Set by hand, so that the 0 below shows a request being cleared and not one that was never
  // made.
  RedrawRequested = 1;
  Send(kWmMixerControlChange);
  EXPECT_EQ(RedrawRequested, 0u);
}

TEST_F(WindowProc, TextEntryTakesCompositionMessagesAndGivesTextInputBack) {
  TextEntryObject = InitTextEntry(new TextEntry());
  DetachTextInput(TextEntryObject);
  EXPECT_EQ(TextEntryObject->savedInputContext, 1u);
  // HandleTextEntryMessage returns 1 when it has taken the message and then puts the procedure's
  // answer in result. Starting from -1 shows that the 0 was really written. For kWmPaint it
  // returns 0 and leaves the message to others.
  i64 result = -1;
  EXPECT_EQ(HandleTextEntryMessage(kWmImeComposition, 0, MainWindow, 0, &result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(HandleTextEntryMessage(kWmPaint, 0, MainWindow, 0, &result), 0);
  EXPECT_EQ(Send(kWmImeSetContext), 0);
  DestroyTextEntry(TextEntryObject);
  EXPECT_EQ(TextEntryObject, nullptr);
}

}  // namespace
