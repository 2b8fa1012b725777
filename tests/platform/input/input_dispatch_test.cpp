// The dispatch and the cursor, driven through the host's synthetic devices.
#include "platform/input/input_dispatch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/screen_fit.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_input.h"
#include "platform/input/cursor.h"
#include "state/user_settings.h"
#include "screens/input_routing.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"

namespace {

constexpr u8 kReturnCode = 0x1C;
constexpr u8 kLeftCtrlCode = 0x1D;

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostInputUseSynthetic(1);
    HostClockDrive(100000);
    std::memset(&KeyboardInput, 0, sizeof KeyboardInput);
    std::memset(&PadInput, 0, sizeof PadInput);
    std::memset(&MouseState, 0, sizeof MouseState);
    std::memset(&CursorState, 0, sizeof CursorState);
    CursorState.shown = 1;
    MouseActive = 1;
    GameSettings.Dialog = 1;
    GameSettings.DisableCursor = 0;
    GameSettings.CursorHide = 0;
    GameSettings.CursorTime = 0;
    ASSERT_NE(InitInput(nullptr, 0), 0);
    ClearInput();
    Frame();
    ResetLastSystemSound();
  }
  void TearDown() override {
    ShutdownInput();
    HostInputUseSynthetic(0);
    HostClockRelease();
    SystemUiFlags.SaveScreenOpen = 0;
    GameSettings.Dialog = 0;
  }
  // One pass of the main loop's input part.
  int Frame(i32* skip = nullptr) {
    InputTimerProc();
    EXPECT_EQ(ReadInput(&KeyboardInput, &PadInput), 1);
    i32 skipHeld = 0;
    const int activity = DispatchInput(&KeyboardInput, &PadInput, HostTimeMs(), &skipHeld);
    if (skip) *skip = skipHeld;
    HostClockAdvance(15);
    return activity;
  }
};

TEST_F(DispatchTest, ClickOutsideTheGameAreaReachesNoHandler) {
  // The save screen closes on a right click with the cancel sound: a handler
  // that sees the click makes itself heard.
  SystemUiFlags.SaveScreenOpen = 1;
  // A 1280x960 window keeps the picture's shape: bars of 120 above and below.
  ScreenFitObject = CreateScreenFit(kScaleKeepAspect, 1280, 960, 1280, 720);
  const i32 clientY[] = {60, 900};
  for (i32 y : clientY) {
    HostInputSetCursor(640, y);
    HostInputMouseButton(1, 1);
    EXPECT_EQ(Frame(), 0) << y;
    EXPECT_EQ(LastSystemSound, kSoundNone) << y;
    HostInputMouseButton(1, 0);
    Frame();
  }
  HostInputSetCursor(640, 800);
  HostInputMouseButton(1, 1);
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(LastSystemSound, kSoundCancel);
  DestroyScreenFit(ScreenFitObject);
  ScreenFitObject = nullptr;
}

TEST_F(DispatchTest, KeyPressStopsAGlideWhereItIs) {
  HostInputSetCursor(0, 0);
  Frame();
  GlideCursorTo(1000, 500, 1000);
  HostClockAdvance(500);  // the frame below runs 500 ms into the glide
  Frame();
  EXPECT_EQ(CursorState.clientX, 500);
  EXPECT_EQ(CursorState.clientY, 250);
  HostInputKey(kReturnCode, 1);
  Frame();
  EXPECT_EQ(CursorState.glideActive, 0u);
  EXPECT_EQ(MouseActive, 0u);
  HostClockAdvance(1000);
  Frame();
  i32 x = 0, y = 0;
  ASSERT_TRUE(HostInputSyntheticCursor(&x, &y));
  EXPECT_EQ(x, 500);
  EXPECT_EQ(y, 250);
}

TEST_F(DispatchTest, GlideEndsOnItsTargetAndGoesBack) {
  HostInputSetCursor(100, 100);
  Frame();
  GlideCursorTo(547, 315, 250);
  HostClockAdvance(300);
  Frame();
  EXPECT_EQ(CursorState.clientX, 547);
  EXPECT_EQ(CursorState.glideActive, 0u);
  GlideCursorBack();
  HostClockAdvance(300);
  Frame();
  EXPECT_EQ(CursorState.clientX, 100);
  EXPECT_EQ(CursorState.clientY, 100);
}

// A question asked by a click glides the cursor onto it; answered by a key,
// the cursor stays there, and the first click after it reaches its handler.
TEST_F(DispatchTest, AfterAnAnswerByKeyTheNextClickLands) {
  HostInputSetCursor(100, 100);
  Frame();
  GlideCursorTo(547, 315, 250);
  HostClockAdvance(300);
  Frame();
  HostInputKey(kReturnCode, 1);
  Frame();
  HostInputKey(kReturnCode, 0);
  Frame();
  ASSERT_EQ(MouseActive, 0u);
  GlideCursorBack();
  EXPECT_EQ(CursorState.glideActive, 0u);
  // A right click counts as activity only once it reached the handlers; a
  // glide stepped in its place would take the frame.
  HostInputMouseButton(1, 1);
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(CursorState.glideActive, 0u);
  EXPECT_EQ(CursorState.clientX, 547);
  EXPECT_EQ(CursorState.clientY, 315);
}

TEST_F(DispatchTest, NoGlideWithDialogsOff) {
  GameSettings.Dialog = 0;
  HostInputSetCursor(40, 50);
  Frame();
  GlideCursorTo(547, 315, 250);
  EXPECT_EQ(CursorState.glideActive, 0u);
  HostClockAdvance(300);
  Frame();
  EXPECT_EQ(CursorState.clientX, 40);
}

TEST_F(DispatchTest, CtrlHeldReportsSkipEveryFrameWhileTheMouseStaysActive) {
  HostInputKey(kLeftCtrlCode, 1);
  for (int i = 0; i < 3; ++i) {
    HostInputSetCursor(100 + 10 * i, 100);
    i32 skip = 0;
    Frame(&skip);
    EXPECT_EQ(skip, 1) << i;
    EXPECT_EQ(MouseActive, 1u) << i;
  }
}

TEST_F(DispatchTest, CursorHidesAfterIdleTimeAndShowsOnAMove) {
  HostInputSetCursor(300, 300);
  Frame();
  UpdateCursorAutoHide(15, 0);
  UpdateCursorAutoHide(5000, 0);
  EXPECT_EQ(CursorState.shown, 1u);
  UpdateCursorAutoHide(1, 0);  // 5,001 ms without a move
  EXPECT_EQ(CursorState.shown, 0u);
  HostInputSetCursor(301, 300);
  Frame();
  UpdateCursorAutoHide(15, 0);
  EXPECT_EQ(CursorState.shown, 1u);
  EXPECT_EQ(CursorState.idle, 0u);
}

TEST_F(DispatchTest, ButtonActivityKeepsTheCursorShown) {
  HostInputSetCursor(300, 300);
  Frame();
  UpdateCursorAutoHide(15, 0);
  UpdateCursorAutoHide(6000, 1);
  EXPECT_EQ(CursorState.shown, 1u);
}

}  // namespace
