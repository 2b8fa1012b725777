// The yes/no dialog over the sample story's pictures: every question
// answered by keys, clicks and the pad, and what the system requests do with
// the answer a frame later.
#include "screens/yes_no_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/message_state.h"
#include "platform/files/arc_archive.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_events.h"
#include "platform/input/cursor.h"
#include "platform/input/input_dispatch.h"
#include "screens/game_startup.h"
#include "screens/input_routing.h"
#include "screens/screen_framework.h"
#include "screens/system_requests.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_file.h"
#include "script/vm/script_variables.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "support/demo_game.h"
#include "support/temp_xdg.h"

namespace {

// A close posted to the window since the last call.
bool ClosePosted() {
  bool posted = false;
  WindowMessage m;
  while (HostPeekMessage(&m, true))
    if (m.message == kWmClose) posted = true;
  return posted;
}

// One frame of keys (released again at its end, so that a direction acts
// on every call), and the end of a frame: the dialog's drawing, the requests.
void Keys(u32 keyBits, u32 padBits) {
  InputRecord kb{0, 0, keyBits, keyBits, 0}, pad{0, 0, padBits, padBits, 0};
  OnKeyInput(1000, &kb, &pad);
  InputRecord none{0, 0, 0, 0, keyBits}, padNone{0, 0, 0, 0, padBits};
  UpdateKeyHold(&none, &padNone, 1000);
}

void Frame() {
  DrawYesNo(1);
  RunSystemRequest(nullptr);
}

class YesNo : public ::testing::Test {
 protected:
  void SetUp() override {
    GameSettings.Dialog = 1;
    window_ = StartDemoGame();
    ASSERT_NE(window_, nullptr);
    MouseActive = 0;
    ClosePosted();
    ResetLastSystemSound();
  }
  void TearDown() override {
    CloseYesNo();
    StopDemoGame(window_);
    ClosePending = 0;
  }

  TempXdgHome home_;
  HostWindow* window_ = nullptr;
};

// How an answer is given.
enum Way { kKeyYes, kKeyNo, kKeyCancel, kClickYes, kClickNo, kRightClick, kPadYes, kPadCancel };

i32 Answer(Way way) {
  const i32 yesX = kYesNoOriginX + 100, noX = kYesNoOriginX + 320, y = kYesNoOriginY + 180;
  switch (way) {
    case kKeyYes: Keys(kKeyBitReturn, 0); return kYesNoYes;
    case kKeyNo:
      Keys(kKeyBitRight, 0);
      Keys(kKeyBitReturn, 0);
      return kYesNoNo;
    case kKeyCancel: Keys(kKeyBitSpace, 0); return kYesNoCancelled;
    case kClickYes:
      OnMouseMove(yesX, y, 0);
      OnLeftClick(yesX, y);
      return kYesNoYes;
    case kClickNo:
      OnMouseMove(noX, y, 0);
      OnLeftClick(noX, y);
      return kYesNoNo;
    case kRightClick: OnRightClick(); return kYesNoCancelled;
    case kPadYes: Keys(0, PadBit(4)); return kYesNoYes;
    case kPadCancel: Keys(0, PadBit(5)); return kYesNoCancelled;
  }
  return kYesNoNone;
}

TEST_F(YesNo, EveryQuestionAnsweredEveryWayCarriesOutOnlyAYesAFrameLater) {
  struct Request {
    i32 kind;
    u32* flag;
  } requests[] = {
      {kYesNoOverwrite, &SystemUiFlags.OverwriteSave}, {kYesNoTitle, &SystemUiFlags.Title},
      {kYesNoQuit, &SystemUiFlags.Quit},               {kYesNoLoad, &SystemUiFlags.Load},
      {kYesNoResetSettings, &SystemUiFlags.ResetSettingsRequest},
  };
  const Way ways[] = {kKeyYes, kKeyNo, kKeyCancel, kClickYes, kClickNo, kRightClick, kPadYes, kPadCancel};
  for (const Request& r : requests) {
    for (Way way : ways) {
      SCOPED_TRACE(testing::Message() << "kind " << r.kind << " way " << int(way));
      ASSERT_EQ(LoadScript("START"), 1);
      TransitionState.on = 0;  // the crossfade an answer started has ended
      SystemUiFlags.RequestSlot = 3;
      *r.flag = 1;
      const bool byMouse = way == kClickYes || way == kClickNo || way == kRightClick;
      ASSERT_EQ(OpenYesNo(byMouse ? kYesNoNone : kYesNoYes, r.kind), 1);
      EXPECT_EQ(YesNoOpen, 1u);
      int w = 0, h = 0;
      ASSERT_EQ(GetSlotSize(kSlotYesNoFrames.first, &w, &h), 1);
      for (int i = 0; i < 12; ++i) DrawYesNo(1);  // the fade-in ends
      EXPECT_EQ(IsYesNoFading(), 0u);
      ResetLastSystemSound();
      const i32 expected = Answer(way);
      EXPECT_EQ(YesNoOpen, 0u);
      EXPECT_EQ(YesNoDone, 1u);
      EXPECT_EQ(YesNoSelection(), expected);
      EXPECT_EQ(*r.flag, 1u) << "nothing is carried out before the frame's requests";
      Frame();
      EXPECT_EQ(*r.flag, 0u);
      EXPECT_EQ(YesNoDone, 0u);
      const bool yes = expected == kYesNoYes;
      EXPECT_EQ(QuitRequested != 0, yes && r.kind == kYesNoQuit);
      EXPECT_EQ(ClosePosted(), yes && r.kind == kYesNoQuit);
      EXPECT_EQ(std::string(ScriptState.name) == "title", yes && r.kind == kYesNoTitle);
      if (!(yes && r.kind == kYesNoQuit)) {
        EXPECT_EQ(LastSystemSound, expected == kYesNoCancelled ? kSoundCancel : kSoundDecide);
      }
      // A quit answered yes closes at once; every other answer fades out.
      for (int i = 0; i < 12; ++i) DrawYesNo(1);
      EXPECT_EQ(IsYesNoFading(), 0u);
      EXPECT_EQ(GetSlotSize(kSlotYesNoFrames.first, &w, &h), 0) << "the pictures are released";
      QuitRequested = 0;
    }
  }
}

TEST_F(YesNo, KindsFollowTheRequestedSlotAndTheTitleRemembersItsKind) {
  struct Case {
    i32 kind;
    u32 slot;
    i32 shown;
  } cases[] = {{kYesNoLoad, 103, kYesNoQuickLoad}, {kYesNoLoad, 12, kYesNoLoad},
               {kYesNoLoad, 199, kYesNoQuickLoad}, {kYesNoLoad, 200, kYesNoLoad},
               {kYesNoQuit, 103, kYesNoQuit}};
  for (const Case& c : cases) {
    SystemUiFlags.RequestSlot = c.slot;
    ASSERT_EQ(OpenYesNo(kYesNoYes, c.kind), 1);
    EXPECT_EQ(YesNoDialogState.kind, c.shown) << c.slot;
    CloseYesNo();
    YesNoOpen = 0;
  }
  // Engine variable 958 tells the title script which question led there.
  SetScriptVar(kVarTitleFromSystemMenu, 1);
  SystemUiFlags.Title = 1;
  ASSERT_EQ(OpenYesNo(kYesNoYes, kYesNoTitle), 1);
  Keys(kKeyBitReturn, 0);
  Frame();
  EXPECT_STREQ(ScriptState.name, "title");
  EXPECT_EQ(GetScriptVar(kVarTitleFromSystemMenu), 0);
}

TEST_F(YesNo, KeysMoveTheSelectionAndAClickOnNoButtonDoesNotAnswer) {
  ASSERT_EQ(OpenYesNo(kYesNoNone, kYesNoQuit), 1);
  SystemUiFlags.Quit = 1;
  // Nothing under the pointer: a click is not an answer.
  OnMouseMove(10, 10, 0);
  EXPECT_EQ(YesNoSelection(), kYesNoNone);
  OnLeftClick(10, 10);
  EXPECT_EQ(YesNoOpen, 1u);
  EXPECT_EQ(YesNoDone, 0u);
  // Keys: none -> yes, then down/right to no and no further, up/left back to yes.
  struct Step {
    u32 key;
    i32 selection;
  } steps[] = {{kKeyBitDown, kYesNoYes}, {kKeyBitRight, kYesNoNo}, {kKeyBitDown, kYesNoNo},
               {kKeyBitUp, kYesNoYes},   {kKeyBitLeft, kYesNoYes}};
  for (const Step& s : steps) {
    Keys(s.key, 0);
    EXPECT_EQ(YesNoSelection(), s.selection) << s.key;
  }
  // The hit map: the buttons and the space around them.
  EXPECT_EQ(YesNoHitTest(547, 315), kYesNoYes);
  EXPECT_EQ(YesNoHitTest(kYesNoOriginX + 330, kYesNoOriginY + 180), kYesNoNo);
  EXPECT_EQ(YesNoHitTest(kYesNoOriginX + 5, kYesNoOriginY + 5), kYesNoNone);
  EXPECT_EQ(YesNoHitTest(kYesNoOriginX - 1, kYesNoOriginY + 180), kYesNoNone);
  EXPECT_EQ(YesNoHitTest(kYesNoOriginX + 5000, kYesNoOriginY + 180), kYesNoNone);
}

TEST_F(YesNo, WithDialogsOffTheAnswerIsYesAtOnce) {
  GameSettings.Dialog = 0;
  SystemUiFlags.Quit = 1;
  EXPECT_EQ(OpenYesNo(kYesNoNone, kYesNoQuit), 0);
  EXPECT_EQ(YesNoOpen, 0u);
  int w = 0, h = 0;
  EXPECT_EQ(GetSlotSize(kSlotYesNoFrames.first, &w, &h), 0) << "no picture is loaded";
  RunSystemRequest(nullptr);
  EXPECT_EQ(QuitRequested, 1u);
  EXPECT_TRUE(ClosePosted());
}

// A question that cannot be shown leaves no request behind for a later
// "yes" to carry out.
TEST_F(YesNo, AFailedOpenDropsItsRequest) {
  SetCurrentFolder(home_.root().c_str());  // no pictures here
  GameSettings.InstallDir[0] = 0;
  SystemUiFlags.Quit = 1;
  EXPECT_EQ(OpenYesNo(kYesNoNone, kYesNoQuit), 0);
  EXPECT_EQ(YesNoOpen, 0u);
  EXPECT_EQ(SystemUiFlags.Quit, 0u);
  RunSystemRequest(nullptr);
  EXPECT_EQ(QuitRequested, 0u);
  // Back with the pictures, a yes to another question carries out that one only.
  SetCurrentFolder(KELT_DEMO_DIR);
  snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", KELT_DEMO_DIR);
  SystemUiFlags.ResetSettingsRequest = 1;
  ASSERT_EQ(OpenYesNo(kYesNoYes, kYesNoResetSettings), 1);
  Keys(kKeyBitReturn, 0);
  Frame();
  EXPECT_EQ(QuitRequested, 0u);
  EXPECT_EQ(SystemUiFlags.ResetSettingsRequest, 0u);
  // An unknown kind is refused the same way.
  SystemUiFlags.Title = 1;
  EXPECT_EQ(OpenYesNo(kYesNoYes, 9), 0);
}

// A close of the window asks the quit question once nothing moves on the
// screen; a close while the question is up is dropped.
TEST_F(YesNo, ACloseAsksTheQuitQuestion) {
  ClosePending = 1;
  MessageState.timedOn = 1;
  RunSystemRequest(nullptr);
  EXPECT_EQ(YesNoOpen, 0u) << "timed typing runs: the close waits";
  EXPECT_EQ(ClosePending, 1u);
  MessageState.timedOn = 0;
  RunSystemRequest(nullptr);
  EXPECT_EQ(YesNoOpen, 1u);
  EXPECT_EQ(YesNoDialogState.kind, kYesNoQuit);
  EXPECT_EQ(SystemUiFlags.Quit, 1u);
  EXPECT_EQ(ClosePending, 0u);
  EXPECT_EQ(GamePaused, 1u);
  EXPECT_EQ(DialogBackdropReady, 1u);
  EXPECT_EQ(TransitionState.on, 1u) << "the crossfade to the backdrop";
  TransitionState.on = 0;
  ClosePending = 1;
  RunSystemRequest(nullptr);
  EXPECT_EQ(ClosePending, 0u) << "a close while the question is up is dropped";
  // No: the game goes on, its clock running again.
  Answer(kClickNo);
  Frame();
  EXPECT_EQ(QuitRequested, 0u);
  EXPECT_EQ(GamePaused, 0u);
  EXPECT_EQ(SystemUiFlags.Quit, 0u);
  // Again, and yes.
  TransitionState.on = 0;
  ClosePending = 1;
  RunSystemRequest(nullptr);
  ASSERT_EQ(YesNoOpen, 1u);
  TransitionState.on = 0;  // answers wait for the crossfade's end
  Answer(kClickYes);
  Frame();
  EXPECT_EQ(QuitRequested, 1u);
  EXPECT_TRUE(ClosePosted());
}

// A question asked over the scene's own backdrop gives the clock back when
// it closes; over a screen that paused the clock itself (the save and load
// screens, the settings, the keyword window), the clock stays with that
// screen. Each screen's open flag alone stands for the screen.
TEST_F(YesNo, ClosingTheBoxGivesTheClockBackOnlyWhereNoScreenKeepsIt) {
  struct Case {
    const char* screen;
    u32* open;
    bool keepsClock;
  };
  const Case cases[] = {
      {"nothing", nullptr, false},
      {"save screen", &SystemUiFlags.SaveScreenOpen, true},
      {"load screen", &SystemUiFlags.LoadScreenOpen, true},
      {"settings", &ConfigOpen, true},
      {"keyword window", &KeywordWindowOpen, true},
      {"dictionary", &DictionaryOpen, false},
      {"backlog screen", &BacklogScreenOpen, false},
      {"shortcut menu", &SystemUiFlags.ShortcutOpen, false},
      {"system menu", &SystemMenuOpen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    PauseGameClock();
    DialogBackdropReady = 1;
    ASSERT_EQ(OpenYesNo(kYesNoNone, kYesNoTitle), 1);
    if (c.open) *c.open = 1;
    BeginYesNoClose();
    if (c.open) *c.open = 0;
    EXPECT_EQ(GameClockPaused(), c.keepsClock ? 1u : 0u);
    EXPECT_EQ(DialogBackdropReady, c.keepsClock ? 1u : 0u);
    CloseYesNo();
    ResumeGameClock(0);
  }
}

}  // namespace
