#include <gtest/gtest.h>

#include <cstring>

#include "message/message_state.h"
#include "message/message_window.h"
#include "message/window_chrome.h"
#include "shell/user_settings.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

namespace {

class WindowChrome : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&MessageState, 0, sizeof MessageState);
    MessageWindowState = MessageWindowStateBlock{};
    NovelPageState = NovelPageStateBlock{};
    memset(ScriptVariables, 0, sizeof ScriptVariables);
    GameSettings.EffectSkip = 0;
  }
};

TEST_F(WindowChrome, OpacityAndPlace) {
  struct Case {
    u32 alpha, opacity;
  } cases[] = {{1, 0}, {2, 25}, {9, 204}, {11, 255}, {0, 0}, {40, 255}};
  for (const Case& c : cases) {
    GameSettings.MsgAlpha = c.alpha;
    EXPECT_EQ(GetWindowOpacity(), c.opacity) << c.alpha;
  }
  struct Pos {
    i32 x, y, wantX, wantY;
  } places[] = {{0, 600, 0, 496}, {30, 100, 0, 100}, {-50, -20, 0, 0}, {0, 496, 0, 496}};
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
  while (MessageWindowState.animating && steps < 50) {
    DrawMessageWindowTransition(1);
    ++steps;
  }
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(MessageWindowState.hideFinished, 1u);
  // Variable 972 = 30 shortens the animation to 2 steps; 1 still takes 1.
  for (u16 v : {30, 1}) {
    HideMessageWindow(0);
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

TEST_F(WindowChrome, SkipOrAutoActive) {
  EXPECT_EQ(IsSkipOrAutoActive(), 0);
  MessageState.readSkip = 1;
  EXPECT_EQ(IsSkipOrAutoActive(), 1);
  MessageState.readSkip = 0;
  AutoModeState.autoMode = 1;
  EXPECT_EQ(IsSkipOrAutoActive(), 1);
  AutoModeState.autoMode = 0;
}

}  // namespace
