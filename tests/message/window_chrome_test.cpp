/*
 * Checks the message window's opacity, its place on screen, its show and hide animation, and the
 * query for skip or auto mode. The functions work on global state, so the fixture clears the
 * message, window and page state and the script variables before each test. Animations are stepped
 * by hand: a show or hide call sets the flags, then DrawMessageWindowTransition is called until
 * animating drops to 0. One test sets the state to the middle of an animation instead and reads
 * the drawn pixels back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "state/message_state.h"
#include "message/message_window.h"
#include "message/window_chrome.h"
#include "platform/graphics/surface_slots.h"
#include "state/user_settings.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "support/test_slots.h"

namespace {

class WindowChrome : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&MessageState, 0, sizeof MessageState);
    MessageWindowState = MessageWindowStateBlock{};
    NovelPageState = NovelPageStateBlock{};
    // A zero in kVarWindowAnimMs leaves the animation at its usual length, the 10 steps counted
    // below.
    memset(ScriptVariables, 0, sizeof ScriptVariables);
    GameSettings.EffectSkip = 0;
  }
};

TEST_F(WindowChrome, OpacityAndPlace) {
  struct Case {
    u32 alpha, opacity;
  } cases[] = {{1, 0}, {2, 25}, {9, 204}, {11, 255}, {0, 0}, {40, 255}};
  // The values fit (alpha - 1) * 255 / 10, cut down and held within 0 to 255: alpha 2 gives 25,
  // alpha 9 gives 204.
  for (const Case& c : cases) {
    GameSettings.MsgAlpha = c.alpha;
    EXPECT_EQ(GetWindowOpacity(), c.opacity) << c.alpha;
  }
  struct Pos {
    i32 x, y, wantX, wantY;
  } places[] = {{0, 600, 0, 496}, {30, 100, 0, 100}, {-50, -20, 0, 0}, {0, 496, 0, 496}};
  // The window spans the screen's width, so x comes out as 0 whatever is stored. y is held within
  // 0 to 496, which is 720 - 224.
  for (const Pos& p : places) {
    GameSettings.MsgPos[0] = p.x;
    GameSettings.MsgPos[1] = p.y;
    i32 x = -1, y = -1;
    GetMessageWindowPos(&x, &y);
    EXPECT_EQ(x, p.wantX);
    EXPECT_EQ(y, p.wantY);
  }
}

TEST_F(WindowChrome, ShowAndHideAnimateUnlessEffectsAreSkipped) {
  ShowMessageWindow();
  EXPECT_EQ(MessageWindowState.visible, 1u);
  EXPECT_EQ(MessageWindowState.animating, 1u);
  int steps = 0;
  // The limit of 50 ends the loop if animating never clears, so the test fails instead of hanging.
  while (MessageWindowState.animating && steps < 50) {
    DrawMessageWindowTransition(1);
    ++steps;
  }
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(MessageWindowState.hideFinished, 1u);
  // Variable 972 = 30 shortens the animation to 2 steps; 1 still takes 1.
  for (u16 v : {30, 1}) {
    HideMessageWindow(0);
    // The hide may have begun an animation of its own. Dropping it makes the loop below count the
    // steps of the show alone.
    MessageWindowState.animating = 0;
    ScriptVariables[kVarWindowAnimMs] = v;
    ShowMessageWindow();
    int n = 0;
    while (MessageWindowState.animating && n < 50) {
      DrawMessageWindowTransition(1);
      ++n;
    }
    EXPECT_EQ(n, v == 30 ? 2 : 1) << v;
  }
  GameSettings.EffectSkip = 1;
  HideMessageWindow(0);
  EXPECT_EQ(MessageWindowState.animating, 0u);
  EXPECT_EQ(MessageWindowState.visible, 0u);
  ShowMessageWindow();
  EXPECT_EQ(MessageWindowState.animating, 0u);
  EXPECT_EQ(MessageWindowState.visible, 1u);
}

// Half-way through the show animation the 224 rows of the window base and
// its mask are squeezed into a band of 112: each band row is the average of
// the two skin rows it covers, shown through the average of their mask.
TEST_F(WindowChrome, TheSqueezeAveragesTheSkinAndItsMaskOverEachBandRow) {
  TestSlots slots(32);
  const bool ready = Display.ready;
  Display.ready = 1;
  HostSurface* screen = slots.Make(kSlotScreenImage, 1280, 720);
  HostSurface* base = slots.Make(kSlotSkinFrames.first, kWindowWidth, kWindowHeight);
  // Even rows are pure red 200 and odd rows pure blue 100. Each band row covers one of each, so
  // its average is red 100 and blue 50.
  for (int y = 0; y < kWindowHeight; ++y)
    for (int x = 0; x < kWindowWidth; ++x) SetTestPixel(base, x, y, y % 2 ? 0x000064 : 0xC80000);
  GameSettings.MsgAlpha = 11;  // opacity 255
  GameSettings.MsgPos[0] = 0;
  GameSettings.MsgPos[1] = 496;
  struct Case {
    u8 evenMask, oddMask;
    u32 red, blue;  // of a band pixel over black: the averages times mask x 0.5 / 255
  } cases[] = {
      {255, 255, 100 * 127 / 255, 50 * 127 / 255},  // colours (200 + 0) / 2, (0 + 100) / 2, mask 255 x 0.5
      {255, 0, 100 * 63 / 255, 50 * 63 / 255},      // the mask's rows average to 127 before the 0.5
  };
  std::vector<u8> mask(size_t(kWindowWidth) * kWindowHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask rows " << int(c.evenMask) << ", " << int(c.oddMask));
    for (int y = 0; y < kWindowHeight; ++y)
      std::memset(&mask[size_t(y) * kWindowWidth], y % 2 ? c.oddMask : c.evenMask, kWindowWidth);
    WindowSkin.frameCount = 1;
    WindowSkin.masks[0] = MaskBuffer{nullptr, mask.data(), u32(kWindowWidth), u32(kWindowHeight)};
    std::memset(screen->pixels, 0, size_t(screen->pitch) * 720);
    MessageWindowState.animating = 1;
    MessageWindowState.direction = 1;
    // Step 5 of 10 gives both the half height, 112 of 224 rows, and the factor 0.5 on the mask.
    MessageWindowState.fadeStep = 5;
    ASSERT_EQ(DrawMessageWindowTransition(1), 1);
    // The band: 112 rows centred in the window, 496 + 56 to 496 + 168.
    for (int y : {552, 600, 663}) {
      // Rows 552 and 663 are the band's first and last, and columns 0 and 1279 its two ends. For
      // the full mask red is 100 * 127 / 255 = 49 and blue 24; for the alternating one they are 24
      // and 12.
      for (int x : {0, 640, 1279}) {
        const u32 v = GetTestPixel(screen, x, y);
        EXPECT_NEAR(int((v >> 16) & 0xFF), int(c.red), 1) << x << "," << y;
        EXPECT_EQ((v >> 8) & 0xFF, 0u) << x << "," << y;
        EXPECT_NEAR(int(v & 0xFF), int(c.blue), 1) << x << "," << y;
      }
    }
    EXPECT_EQ(GetTestPixel(screen, 640, 551) & 0xFFFFFF, 0u) << "above the band";
    EXPECT_EQ(GetTestPixel(screen, 640, 664) & 0xFFFFFF, 0u) << "below the band";
  }
  WindowSkin.frameCount = 0;
  // The mask points into the local vector, so it must be let go before that memory is freed.
  WindowSkin.masks[0] = MaskBuffer{};
  Display.ready = ready;
}

TEST_F(WindowChrome, SkipOrAutoActive) {
  EXPECT_EQ(IsSkipOrAutoActive(), 0);
  MessageState.readSkip = 1;
  EXPECT_EQ(IsSkipOrAutoActive(), 1);
  MessageState.readSkip = 0;
  AutoModeState.autoMode = 1;
  EXPECT_EQ(IsSkipOrAutoActive(), 1);
  // The fixture does not reset AutoModeState, so the flag is cleared here for the tests that
  // follow.
  AutoModeState.autoMode = 0;
}

}  // namespace
