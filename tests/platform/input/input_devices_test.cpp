// The poller and the snapshot, driven through the host's synthetic devices.
#include "platform/input/input_devices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/host/host_input.h"
#include "state/user_settings.h"

namespace {

constexpr u8 kReturnCode = 0x1C;
constexpr u8 kF7Code = 0x41;

// Sets up synthetic devices and zeroes the global snapshots, which all tests share, so that keys
// held in one test are not compared against in the next. Tests move input by hand: queue an event
// or set a state, call InputTimerProc to poll it, then Snapshot to gather the polls into the
// globals.
class PollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostInputUseSynthetic(1);
    JoyPadSetting = 1;
    std::memset(&KeyboardInput, 0, sizeof KeyboardInput);
    std::memset(&PadInput, 0, sizeof PadInput);
    std::memset(&MouseState, 0, sizeof MouseState);
  }
  void TearDown() override {
    ShutdownInput();
    HostInputUseSynthetic(0);
    JoyPadSetting = 0;
  }
  // Begins from an empty buffer. The assertion returns from this helper only, so a failed start is
  // reported but the test body runs on.
  void Start(int forceFeedback = 0) {
    ASSERT_NE(InitInput(nullptr, forceFeedback), 0);
    ClearInput();
  }
  // The mouse is not passed in, yet MouseState is updated by the same call.
  void Snapshot() { ASSERT_EQ(ReadInput(&KeyboardInput, &PadInput), 1); }

  static HostJoystickState Idle() {
    HostJoystickState j;
    std::memset(&j, 0, sizeof j);
    // A hat value of 0 means pushed up, so a zeroed state would not be idle.
    for (u32& p : j.pov) p = kPovCentred;
    return j;
  }
};

// A press and release that both fall between two polls still count as held for one snapshot. The
// release is reported by the next one, after a poll that brings no new event.
TEST_F(PollerTest, ShortPressIsHeldAndPressedThenReleased) {
  Start();
  HostInputKey(kReturnCode, 1);
  HostInputKey(kReturnCode, 0);  // up again before the poll
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(KeyboardInput.held, kKeyBitReturn);
  EXPECT_EQ(KeyboardInput.pressed, kKeyBitReturn);
  EXPECT_EQ(KeyboardInput.released, 0u);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(KeyboardInput.held, 0u);
  EXPECT_EQ(KeyboardInput.pressed, 0u);
  EXPECT_EQ(KeyboardInput.released, kKeyBitReturn);
}

// Held bits are gathered over all polls since the last snapshot: the key is down at the first of
// three polls and up at the other two, and still reads as held.
TEST_F(PollerTest, KeyDownAtOnePollOfManyStaysHeldForTheFrame) {
  Start();
  HostInputKey(kF7Code, 1);
  InputTimerProc();
  HostInputKey(kF7Code, 0);
  InputTimerProc();
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(KeyboardInput.held, kKeyBitF7);
}

TEST_F(PollerTest, SnapshotWithoutPollRepeatsHeldBitsAndPressesNothing) {
  Start();
  HostInputKey(kReturnCode, 1);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(KeyboardInput.pressed, kKeyBitReturn);
  // Pressed and released are changes against the previous snapshot, so reading the same buffer
  // twice gives no second press.
  Snapshot();  // no poll in between: the same buffer again
  EXPECT_EQ(KeyboardInput.held, kKeyBitReturn);
  EXPECT_EQ(KeyboardInput.pressed, 0u);
  EXPECT_EQ(KeyboardInput.released, 0u);
}

TEST_F(PollerTest, NumpadEnterCountsAsReturn) {
  Start();
  HostInputKey(kNumpadEnterCode, 1);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(KeyboardInput.held, kKeyBitReturn);
}

// Movement adds up over both polls: 5 + 2 = 7 across and -3 + 1 = -2 down. The click begins and
// ends before one poll and is treated like a short key press: held in this snapshot, released in
// the next.
TEST_F(PollerTest, MouseMovementWheelAndButtonsSumPerSnapshot) {
  Start();
  HostInputMouseMove(5, -3);
  InputTimerProc();
  HostInputMouseMove(2, 1);
  HostInputWheel(120);
  HostInputMouseButton(0, 1);
  HostInputMouseButton(0, 0);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(MouseState.dx, 7);
  EXPECT_EQ(MouseState.dy, -2);
  EXPECT_EQ(MouseState.wheel, 120);
  EXPECT_EQ(MouseState.buttons, 1);
  EXPECT_EQ(MouseState.pressed, 1);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(MouseState.dx, 0);
  EXPECT_EQ(MouseState.released, 1);
}

TEST_F(PollerTest, ExchangedButtonsReportThePhysicalRightAsLeft) {
  HostInputSetButtonsSwapped(1);
  Start();
  HostInputMouseButton(1, 1);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(MouseState.buttons, 1);
}

TEST_F(PollerTest, ClearInputDropsWhatWasPolled) {
  Start();
  HostInputKey(kReturnCode, 1);
  InputTimerProc();
  // Without this the polled press would still show in the snapshot, even though the key is up at
  // the later poll.
  ClearInput();
  HostInputKey(kReturnCode, 0);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(KeyboardInput.held, 0u);
}

TEST_F(PollerTest, XAxisRestingNegativeReportsNoLeftUntilItReadsZero) {
  HostInputSetController(1, 0);
  HostJoystickState j = Idle();
  j.x = -400;
  HostInputSetControllerState(j);
  Start();
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(PadInput.held & PadBit(2), 0u);
  // The zero has to be polled, not just set, before a negative reading counts as left. That is why
  // it gets its own InputTimerProc before the stick moves to -1000.
  j.x = 0;
  HostInputSetControllerState(j);
  InputTimerProc();
  Snapshot();
  j.x = -1000;
  HostInputSetControllerState(j);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(PadInput.held & PadBit(2), PadBit(2));
  EXPECT_EQ(PadInput.pressed & PadBit(2), PadBit(2));
}

// Hat angles are hundredths of a degree clockwise from up, so 4500 is up and right together, and
// 22500 is down and left. Buttons 1 to 8 take bits 4 to 11 in order, but 9 and 10 take bits 14 and
// 15, while 11 and 12 share bits 12 and 13 with the two directions of Z.
TEST_F(PollerTest, ControllerBitsFollowTheTable) {
  HostInputSetController(1, 0);
  Start();
  struct Case {
    const char* what;
    void (*set)(HostJoystickState*);
    u32 bits;
  };
  const Case cases[] = {
      {"hat up-right", [](HostJoystickState* j) { j->pov[0] = 4500; }, PadBit(0) | PadBit(3)},
      {"hat down-left", [](HostJoystickState* j) { j->pov[0] = 22500; }, PadBit(1) | PadBit(2)},
      {"stick down", [](HostJoystickState* j) { j->y = 1000; }, PadBit(1)},
      {"button 1", [](HostJoystickState* j) { j->buttons[0] = 0x80; }, PadBit(4)},
      {"button 8", [](HostJoystickState* j) { j->buttons[7] = 0x80; }, PadBit(11)},
      {"button 9", [](HostJoystickState* j) { j->buttons[8] = 0x80; }, PadBit(14)},
      {"button 10", [](HostJoystickState* j) { j->buttons[9] = 0x80; }, PadBit(15)},
      {"button 11", [](HostJoystickState* j) { j->buttons[10] = 0x80; }, PadBit(12)},
      {"button 12", [](HostJoystickState* j) { j->buttons[11] = 0x80; }, PadBit(13)},
      {"Z above 0", [](HostJoystickState* j) { j->z = 500; }, PadBit(12)},
      {"Z below 0", [](HostJoystickState* j) { j->z = -500; }, PadBit(13)},
  };
  for (const Case& c : cases) {
    HostJoystickState j = Idle();
    c.set(&j);
    HostInputSetControllerState(j);
    InputTimerProc();
    Snapshot();
    EXPECT_EQ(PadInput.held, c.bits) << c.what;
    // An idle poll and snapshot between cases, so the exact comparison of held sees only the bits
    // of its own case.
    HostInputSetControllerState(Idle());
    InputTimerProc();
    Snapshot();
  }
}

TEST_F(PollerTest, ShortHatPushBetweenIdlePollsIsSeen) {
  HostInputSetController(1, 0);
  Start();
  HostJoystickState j = Idle();
  // 0 is straight up, not centred. The push is seen at one poll and gone at the next, and must
  // last until the snapshot as a key does.
  j.pov[0] = 0;
  HostInputSetControllerState(j);
  InputTimerProc();
  HostInputSetControllerState(Idle());
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(PadInput.held, PadBit(0));
}

TEST_F(PollerTest, PadIsZeroWithJoyPadOff) {
  HostInputSetController(1, 0);
  // With the setting at 0 the read still succeeds, but both the button and the axis come back as
  // zero.
  JoyPadSetting = 0;
  Start();
  HostJoystickState j = Idle();
  j.buttons[0] = 0x80;
  j.rx = 300;
  HostInputSetControllerState(j);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(PadInput.held, 0u);
  EXPECT_EQ(PadInput.x, 0);
}

TEST_F(PollerTest, ForceFeedbackDemandFailsWithoutSuchController) {
  HostInputSetController(1, 0);  // a controller, but without force feedback
  EXPECT_EQ(InitInput(nullptr, 1), 0);
  // After a failed InitInput there is nothing to read, and ReadInput reports that with 0. Trying
  // again with a suitable controller works without a ShutdownInput in between.
  EXPECT_EQ(ReadInput(&KeyboardInput, &PadInput), 0);
  HostInputSetController(1, 1);
  EXPECT_NE(InitInput(nullptr, 1), 0);
}

TEST_F(PollerTest, RealDevicesOpenWithoutAWindowAndForceFeedbackNeedsItsController) {
  // SetUp has chosen the synthetic devices, so this test switches to the real ones before
  // InitInput opens them.
  HostInputUseSynthetic(0);
  ASSERT_NE(InitInput(nullptr, 0), 0);
  InputTimerProc();
  EXPECT_EQ(ReadInput(&KeyboardInput, &PadInput), 1);
  ShutdownInput();
  // No controller with force feedback is attached to a test machine.
  EXPECT_EQ(InitInput(nullptr, 1), 0);
}

TEST_F(PollerTest, LostKeyboardIsReacquiredOrReadsIdle) {
  Start();
  HostInputKey(kReturnCode, 1);
  // The last argument decides whether taking the device back fails. With 0 the same poll recovers
  // the keyboard and still sees the key. With 1 the poll reads no keys at all, so a key that was
  // never let go does not stay stuck as held.
  HostInputSetDeviceLost(kHostKeyboard, 1, 0);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(KeyboardInput.held, kKeyBitReturn);
  HostInputSetDeviceLost(kHostKeyboard, 1, 1);
  InputTimerProc();
  Snapshot();
  EXPECT_EQ(KeyboardInput.held, 0u);
}

TEST_F(PollerTest, TimerThreadPollsOnItsOwn) {
  Start();
  StartInputTimer();
  HostInputKey(kReturnCode, 1);
  // Waits at most 200 * 5 ms, about a second, and stops as soon as the thread's poll shows up in a
  // snapshot.
  for (int i = 0; i < 200 && !(KeyboardInput.held & kKeyBitReturn); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Snapshot();
  }
  EXPECT_EQ(KeyboardInput.held, kKeyBitReturn);
}

}  // namespace

namespace {

// The poller sleeps while nothing changes and wakes at a change; a press
// let go before the poll that saw it is held for a snapshot and then let go
// without any further input (the poll after it still comes).
TEST_F(PollerTest, TimerThreadSeesAQuickPressHeldThenLetGo) {
  Start();
  StartInputTimer();
  // Gives the thread time to go to sleep, so the press has to wake it.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  HostInputKey(kReturnCode, 1);
  // The thread may or may not poll between the two calls. The press must be seen either way,
  // because held bits are gathered until the snapshot.
  HostInputKey(kReturnCode, 0);
  bool held = false;
  for (int i = 0; i < 200 && !held; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Snapshot();
    held = (KeyboardInput.held & kKeyBitReturn) != 0;
  }
  EXPECT_TRUE(held);
  // Stops at the first snapshot without the key. Released is set in that one only, so a further
  // snapshot would lose the bit checked below.
  for (int i = 0; i < 200 && (KeyboardInput.held & kKeyBitReturn); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Snapshot();
  }
  EXPECT_EQ(KeyboardInput.held, 0u);
  EXPECT_EQ(KeyboardInput.released, kKeyBitReturn);
}

}  // namespace
