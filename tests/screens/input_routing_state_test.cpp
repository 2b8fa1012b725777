// The play keys acting on the story's own state: F4 hides and shows the
// window of an active message, Ctrl skips while held, a decide key ends a
// timed pause.
#include <gtest/gtest.h>

#include <cstring>

#include "state/message_state.h"
#include "platform/input/input_devices.h"
#include "state/shell_state.h"
#include "screens/input_routing.h"
#include "state/system_ui_flags.h"
#include "script/vm/script_tick.h"

namespace {

class RoutingOnStoryState : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    memset(&MessageState, 0, sizeof MessageState);
    memset(&TimedPause, 0, sizeof TimedPause);
    memset(&SystemUiFlags, 0, sizeof SystemUiFlags);
    memset(KeyHoldTable, 0, sizeof KeyHoldTable);
    WindowActive = 1;
  }
  // One frame of the keyboard: held bits, with presses and releases against
  // the previous frame.
  void Frame(u32 held) {
    InputRecord kb{0, 0, held, held & ~held_, held_ & ~held};
    InputRecord pad{};
    held_ = held;
    OnKeyInput(now_ += 15, &kb, &pad);
  }
  u32 held_ = 0, now_ = 1000;
};

TEST_F(RoutingOnStoryState, F4HidesAndShowsTheWindowOnlyWithAnActiveMessage) {
  Frame(kKeyBitF4);
  Frame(0);
  EXPECT_EQ(MessageState.hiddenByUser, 0u) << "nothing to hide without a message";
  MessageState.active = 1;
  Frame(kKeyBitF4);
  EXPECT_EQ(MessageState.hiddenByUser, 1u);
  Frame(0);
  Frame(kKeyBitF4);
  EXPECT_EQ(MessageState.hiddenByUser, 0u);
}

TEST_F(RoutingOnStoryState, CtrlSkipsWhileHeldAndStopsOnRelease) {
  MessageState.active = 1;
  Frame(kKeyBitLCtrl);
  EXPECT_EQ(MessageState.skip, 1u);
  Frame(kKeyBitLCtrl);
  EXPECT_EQ(MessageState.skip, 1u);
  Frame(0);
  EXPECT_EQ(MessageState.skip, 0u);
  // Without a message Ctrl starts nothing.
  MessageState.active = 0;
  Frame(kKeyBitRCtrl);
  EXPECT_EQ(MessageState.skip, 0u);
}

TEST_F(RoutingOnStoryState, DecideEndsATimedPause) {
  TimedPause.on = 1;
  TimedPause.length = 10000;
  Frame(kKeyBitReturn);
  EXPECT_EQ(TimedPause.on, 0u);
}

}  // namespace
