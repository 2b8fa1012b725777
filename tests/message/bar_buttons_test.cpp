// The message-bar buttons: the states each frame decides, the cross-fades
// between state pictures, the hit test against the skin's hit mask, and
// what a click on each button does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "message/backlog.h"
#include "message/bar_buttons.h"
#include "message/choice_window.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/input/input_dispatch.h"
#include "screens/input_routing_actions.h"
#include "screens/save_files.h"
#include "state/system_ui_flags.h"
#include "state/user_settings.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

namespace {

class BarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&MessageState, 0, sizeof MessageState);
    memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
    memset(&SystemUiFlags, 0, sizeof SystemUiFlags);
    memset(ScriptVariables, 0, sizeof ScriptVariables);
    AutoModeState = AutoModeStateBlock{};
    ScriptTimer = ScriptTimerBlock{};
    ClearBacklog();
    GameSettings.MsgPos[0] = 0;
    GameSettings.MsgPos[1] = 496;
    GameSettings.EffectSkip = 0;
    GameSettings.SkipType = 0;
    AnySaveExists = QuickSaveExists = 1;
    BarHoverId = 0;
    MakeBarButtons();
    CursorState.gameY = 600;  // on the window
  }
  void TearDown() override {
    FreeBarButtons();
    memset(&MessageState, 0, sizeof MessageState);
    memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
    memset(&SystemUiFlags, 0, sizeof SystemUiFlags);
    AutoModeState = AutoModeStateBlock{};
    ScriptTimer = ScriptTimerBlock{};
    AnySaveExists = QuickSaveExists = 0;
    CursorState.gameY = 0;
  }
  static u32 State(u32 id) { return BarButtons[id - 1]->state; }
};

// Each rule of the bar, applied by the per-frame update.
TEST_F(BarTest, EachFrameDecidesTheStatesByTheRules) {
  struct Case {
    const char* what;
    void (*setup)();
    u32 id;
    u32 state;
  };
  const Case cases[] = {
      {"hover", [] { BarHoverId = 3; }, 3, kBarHover},
      {"quick save not hovered during a timer wait", [] { BarHoverId = 1, ScriptTimer.waiting = 1; }, 1, kBarNormal},
      {"menus disabled", [] { SystemUiFlags.MenusDisabled = 1; }, 1, kBarDisabled},
      {"no quick save", [] { QuickSaveExists = 0; }, 2, kBarDisabled},
      {"no save", [] { AnySaveExists = 0; }, 4, kBarDisabled},
      {"empty backlog", [] {}, 5, kBarDisabled},
      {"settings during a timer wait", [] { ScriptTimer.waiting = 1; }, 6, kBarDisabled},
      {"auto mode", [] { AutoModeState.autoMode = 1; }, 7, kBarActive},
      {"skip barred on unread text", [] { GameSettings.SkipType = 1; }, 8, kBarDisabled},
      {"skip running", [] { MessageState.skip = 1; }, 8, kBarActive},
      {"skip kept across a choice", [] { ChoiceMenu.open = 1, MessageState.skipToggle = 1; }, 8, kBarActive},
      {"no voice to replay", [] {}, 9, kBarDisabled},
      {"hide during a timer wait", [] { ScriptTimer.waiting = 1; }, 10, kBarDisabled},
      {"hide otherwise", [] {}, 10, kBarNormal},
  };
  for (const Case& c : cases) {
    SetUp();
    c.setup();
    UpdateBarButtons(0, 496);
    EXPECT_EQ(State(c.id), c.state) << c.what;
    TearDown();
  }
  // With the cursor above the window nothing is updated.
  SetUp();
  CursorState.gameY = 495;
  BarHoverId = 3;
  UpdateBarButtons(0, 496);
  EXPECT_EQ(State(3), kBarDisabled);
}

// While the rows fade out after a choice, with no message under way, the
// bar's fades keep time: 75 ms of a 150 ms cross-fade is half-way.
TEST_F(BarTest, FadesGoOnWhileTheChoiceFadesOut) {
  BarButton* b = BarButtons[2];
  SetBarButtonState(b, kBarNormal, 1, 0);
  SetBarButtonState(b, kBarHover, 0, 0);
  ChoiceMenu.open = 0;
  MessageState.active = 0;
  ChoiceFadeState = ChoiceFadeStateBlock{1, 1, 0};  // fading out
  DrawChoiceWindow(5, 0, 0);
  EXPECT_NEAR(BarFrameAlpha(b->frames[kBarHover], b->state, kBarHover), 127u, 1u);
  ChoiceFadeState = ChoiceFadeStateBlock{};
}

// Hovering from one button to another cross-fades over 150 ms; moving back
// half-way reverses from the current alpha in the time the fade had run.
TEST_F(BarTest, HoverCrossFadesAndReversesHalfWay) {
  BarButton* b = BarButtons[2];
  SetBarButtonState(b, kBarNormal, 1, 0);
  SetBarButtonState(b, kBarHover, 0, 0);
  EXPECT_EQ(BarFrameAlpha(b->frames[kBarHover], b->state, kBarHover), 0u);
  EXPECT_EQ(BarFrameAlpha(b->frames[kBarNormal], b->state, kBarNormal), 255u);
  AdvanceBarButtonCounters(75);
  const u32 hoverHalf = BarFrameAlpha(b->frames[kBarHover], b->state, kBarHover);
  EXPECT_NEAR(hoverHalf, 127u, 1u);
  EXPECT_NEAR(BarFrameAlpha(b->frames[kBarNormal], b->state, kBarNormal), 128u, 1u);
  SetBarButtonState(b, kBarNormal, 0, 0);
  EXPECT_EQ(b->frames[kBarNormal].fade.end, 75u);   // it had faded out for 75 ms
  EXPECT_EQ(b->frames[kBarHover].fade.end, 150u);
  AdvanceBarButtonCounters(75);
  EXPECT_EQ(BarFrameAlpha(b->frames[kBarNormal], b->state, kBarNormal), 255u);
  EXPECT_EQ(b->frames[kBarNormal].fading, 0u);
  EXPECT_NEAR(BarFrameAlpha(b->frames[kBarHover], b->state, kBarHover), hoverHalf / 2, 1u);
  // During skip (or with effects skipped) a change is immediate.
  SetBarButtonState(b, kBarActive, 1, 0);
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(b->frames[k].fading, 0u);
  EXPECT_EQ(BarFrameAlpha(b->frames[kBarActive], b->state, kBarActive), 255u);
}

// The hit test: outside the window's base frame -1, inside the mask's value.
TEST_F(BarTest, HitTestReadsTheSkinsHitMask) {
  const WindowSkinBlock saved = WindowSkin;
  WindowSkin.frameCount = 1;
  WindowSkin.frames[0] = ZelFrameRecord{1280, 224, 0, 0, 0, 0};
  std::vector<u8> ids(1280 * 224, 0);
  ids[10 * 1280 + 1000] = 4;
  ids[223 * 1280 + 1279] = 10;
  ids[0] = 200;  // not a button
  WindowSkin.hitMask = MaskBuffer{nullptr, ids.data(), 1280, 224};
  struct Case {
    i32 x, y, id;
  };
  const Case cases[] = {{1000, 506, 4}, {1279, 719, 10}, {500, 600, 0}, {0, 496, 0}, {0, 495, -1}, {1280, 600, -1}};
  for (const Case& c : cases) EXPECT_EQ(BarHitTest(c.x, c.y), c.id) << c.x << "," << c.y;
  WindowSkin.hitMask = MaskBuffer{nullptr, ids.data(), 100, 100};  // smaller than the window
  EXPECT_EQ(BarHitTest(1000, 506), 0);
  WindowSkin.hitMask = MaskBuffer{};
  WindowSkin.frameCount = saved.frameCount;
  WindowSkin.frames[0] = saved.frames[0];
}

// What a click on each button does, where the game can see it yet.
TEST_F(BarTest, ClicksCarryOutTheButtonsActions) {
  MessageState.active = 1;
  MessageState.isRead = 1;
  RunBarButton(7, 1000);
  EXPECT_EQ(AutoModeState.autoMode, 1u);
  RunBarButton(8, 1000);
  EXPECT_EQ(MessageState.skip, 1u);
  MessageState.skip = 0;
  ChoiceMenu.open = 1;
  RunBarButton(8, 1000);
  EXPECT_EQ(MessageState.skipToggle, 1u);
  EXPECT_EQ(MessageState.skip, 0u);
  RunBarButton(10, 1000);
  EXPECT_EQ(MessageState.hiddenByUser, 1u);
  MessageState.hiddenByUser = 0;
  ScriptTimer.waiting = 1;
  RunBarButton(10, 1000);
  EXPECT_EQ(MessageState.hiddenByUser, 0u);
}

}  // namespace
