// Who takes the input, and the sound the routing asks for.
#include "screens/input_routing.h"

#include <gtest/gtest.h>

#include <iterator>
#include <cstring>

#include "platform/graphics/screen_fit.h"
#include "platform/input/cursor.h"
#include "screens/input_routing_actions.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "state/message_state.h"
#include "message/window_chrome.h"
#include "script/stage/stage_waits.h"
#include "screens/game_tick.h"
#include "script/vm/script_tick.h"
#include "state/user_settings.h"

namespace {

// Runs before and after every RoutingTest, because the screens' state lives in globals that
// outlast a fixture. MouseActive, MessageState, AutoModeState and ScreenFitObject are not reset
// here, so a value a test puts there stays until the test itself restores it.
void CloseEverything() {
  std::memset(&SystemUiFlags, 0, sizeof SystemUiFlags);
  YesNoOpen = ConfigOpen = SystemMenuOpen = DictionaryOpen = KeywordWindowOpen = BacklogScreenOpen = 0;
  ReturningToGame = 0;
  TransitionState.on = 0;  // the return to the game a screen's close started
  // Hold times come from each test's own clock, so an entry left by another test could make a
  // direction count as already held.
  std::memset(KeyHoldTable, 0, sizeof KeyHoldTable);
  ResetLastSystemSound();
}

// Bits of this test alone, so that one table row can open several screens at once; Open translates
// them into the real flags.
enum OpenFlag : u32 {
  kYesNo = 1, kLocked = 2, kShortcut = 4, kSave = 8, kLoad = 16, kConfig = 32, kDictionary = 64,
  kKeyword = 128, kBacklog = 256, kSystemMenu = 512,
};

// Writes all ten flags, clearing those not named, so each call replaces the set before it:
// Open(kYesNo | kSave) opens two and closes the other eight.
void Open(u32 flags) {
  YesNoOpen = (flags & kYesNo) ? 1 : 0;
  SystemUiFlags.InputLocked = (flags & kLocked) ? 1 : 0;
  SystemUiFlags.ShortcutOpen = (flags & kShortcut) ? 1 : 0;
  SystemUiFlags.SaveScreenOpen = (flags & kSave) ? 1 : 0;
  SystemUiFlags.LoadScreenOpen = (flags & kLoad) ? 1 : 0;
  ConfigOpen = (flags & kConfig) ? 1 : 0;
  DictionaryOpen = (flags & kDictionary) ? 1 : 0;
  KeywordWindowOpen = (flags & kKeyword) ? 1 : 0;
  BacklogScreenOpen = (flags & kBacklog) ? 1 : 0;
  SystemMenuOpen = (flags & kSystemMenu) ? 1 : 0;
}

// A device on the frame its keys go down: the bits are both held and newly pressed, and none is
// released. Pressed(0) is an idle device.
InputRecord Pressed(u32 bits) { return InputRecord{0, 0, bits, bits, 0}; }

class RoutingTest : public ::testing::Test {
 protected:
  void SetUp() override { CloseEverything(); }
  void TearDown() override { CloseEverything(); }
};

TEST_F(RoutingTest, KeysGoToTheFirstOpenScreen) {
  struct Case {
    u32 open;
    u32 keys;
    InputTarget target;
  };
  // Rows overlap on purpose: the winner of one row is often the loser of another, which chains the
  // screens into an order of precedence. Esc and F10 are the exceptions, taken ahead of the open
  // yes/no dialog.
  const Case cases[] = {
      {0, kKeyBitReturn, kTargetPlay},
      {kYesNo | kSave | kSystemMenu, kKeyBitReturn, kTargetYesNo},
      {kYesNo | kLocked, kKeyBitSpace, kTargetYesNo},
      {kYesNo, kKeyBitEsc, kTargetMinimise},
      {kYesNo, kKeyBitF10, kTargetScaleMode},
      {kLocked | kConfig, kKeyBitReturn, kTargetLocked},
      {kShortcut | kSave | kConfig, kKeyBitUp, kTargetShortcutMenu},
      {kSave | kConfig, kKeyBitUp, kTargetSaveLoad},
      {kLoad | kBacklog, kKeyBitUp, kTargetSaveLoad},
      {kConfig | kDictionary, kKeyBitUp, kTargetConfig},
      {kDictionary | kKeyword, kKeyBitUp, kTargetDictionary},
      {kKeyword | kBacklog, kKeyBitUp, kTargetKeywordWindow},
      {kBacklog | kSystemMenu, kKeyBitUp, kTargetBacklog},
      {kSystemMenu, kKeyBitUp, kTargetSystemMenu},
  };
  // The F10 row needs this object; with a null pointer the key would go to the dialog, as the end
  // of the test shows.
  ScreenFitObject = CreateScreenFit(kScaleKeepAspect, 1920, 1080, 1280, 720);
  for (const Case& c : cases) {
    Open(c.open);
    const InputRecord kb = Pressed(c.keys), pad = Pressed(0);
    EXPECT_EQ(RouteKeyInput(&kb, &pad), c.target) << "open " << c.open << " keys " << c.keys;
  }
  DestroyScreenFit(ScreenFitObject);
  ScreenFitObject = nullptr;
  // Without a screen fit the scaling key is an ordinary key of the open dialog.
  Open(kYesNo);
  const InputRecord kb = Pressed(kKeyBitF10), pad = Pressed(0);
  EXPECT_EQ(RouteKeyInput(&kb, &pad), kTargetYesNo);
}

TEST_F(RoutingTest, ScalingKeyCyclesTheModeWhateverIsOpen) {
  ScreenFitObject = CreateScreenFit(kScaleKeepAspect, 1024, 768, 1280, 720);
  Open(kYesNo | kSave);
  InputRecord kb = Pressed(kKeyBitF10), pad = Pressed(0);
  OnKeyInput(0, &kb, &pad);
  EXPECT_EQ(ScreenFitObject->mode, kScaleFillCut);
  // The keyboard goes idle so that the second step comes from the controller alone: both devices
  // advance the same cycle, from keep-aspect to fill-cut to unscaled.
  kb = Pressed(0);
  pad = Pressed(PadBit(14));
  OnKeyInput(15, &kb, &pad);
  EXPECT_EQ(ScreenFitObject->mode, kScaleUnscaled);
  DestroyScreenFit(ScreenFitObject);
  ScreenFitObject = nullptr;
}

TEST_F(RoutingTest, MouseGoesToTheFirstOpenScreenAndClosingSoundsFollowTheScreen) {
  struct Case {
    u32 open;
    InputTarget target;
    SystemSound rightClickSound;
  };
  const Case cases[] = {
      {kYesNo | kSave | kLocked, kTargetYesNo, kSoundNone},
      {kLocked | kSystemMenu, kTargetLocked, kSoundNone},
      {kShortcut | kSave, kTargetShortcutMenu, kSoundCancel},  // its close plays it
      {kSave, kTargetSaveLoad, kSoundCancel},
      {kLoad, kTargetSaveLoad, kSoundCancel},
      {kConfig | kBacklog, kTargetConfig, kSoundCancel},
      {kDictionary, kTargetDictionary, kSoundNone},
      {kKeyword, kTargetKeywordWindow, kSoundNone},
      {kBacklog, kTargetBacklog, kSoundCancel},
      {kSystemMenu, kTargetSystemMenu, kSoundCancel},
      {0, kTargetPlay, kSoundNone},  // no message waits: a right click does nothing
  };
  for (const Case& c : cases) {
    Open(c.open);
    TransitionState.on = 0;  // the return a close started has ended
    // Without this a cancel sound from the row before would still be there and fail the rows that
    // expect none.
    ResetLastSystemSound();
    // Asked before the click, since a right click may close the screen and so change who gets the
    // mouse.
    EXPECT_EQ(RouteMouse(), c.target) << "open " << c.open;
    OnRightClick();
    EXPECT_EQ(LastSystemSound, c.rightClickSound) << "open " << c.open;
  }
}

TEST_F(RoutingTest, ShortcutMenuRightClickChoosesBackToTheGame) {
  Open(kShortcut);
  // Any nonzero value serves: CloseEverything left 0 here, so only a changed start shows that the
  // click wrote the choice.
  SystemUiFlags.ShortcutAction = 3;
  OnRightClick();
  EXPECT_EQ(SystemUiFlags.ShortcutAction, 0u);
}

// Each frame runs in the order expire, ask, update. The press at 1000 acts at once, then nothing
// happens up to and including 1500; from 1501, more than 500 ms after the press, every frame acts.
TEST_F(RoutingTest, HeldDirectionActsFirstThenAfterHalfASecondEveryFrame) {
  ASSERT_EQ(std::size(KeyHoldTable), 16u) << "the table holds 16 entries, of which 12 are used";
  MouseActive = 0;
  const InputRecord pad = Pressed(0);
  InputRecord kb{0, 0, kKeyBitDown, kKeyBitDown, 0};
  EXPECT_EQ(RepeatedDirections(&kb, &pad), 2u);
  UpdateKeyHold(&kb, &pad, 1000);
  // The key stays held but is no longer newly pressed, so from here only the hold time can make it
  // act.
  kb.pressed = 0;
  const u32 frames[] = {1015, 1300, 1500};
  for (u32 now : frames) {
    ExpireKeyHold(now);
    EXPECT_EQ(RepeatedDirections(&kb, &pad), 0u) << now;
    UpdateKeyHold(&kb, &pad, now);
  }
  ExpireKeyHold(1501);
  EXPECT_EQ(RepeatedDirections(&kb, &pad), 2u);
  UpdateKeyHold(&kb, &pad, 1501);
  ExpireKeyHold(1516);
  EXPECT_EQ(RepeatedDirections(&kb, &pad), 2u);
  // Released and pressed again: the delay starts over.
  kb = InputRecord{0, 0, 0, 0, kKeyBitDown};
  // The release must drop the old entry. If the start of 1000 survived, the hold at 1600 would
  // measure 600 ms and repeat; counted from 1545 it is only 55 ms.
  UpdateKeyHold(&kb, &pad, 1530);
  kb = InputRecord{0, 0, kKeyBitDown, kKeyBitDown, 0};
  UpdateKeyHold(&kb, &pad, 1545);
  kb.pressed = 0;
  ExpireKeyHold(1600);
  EXPECT_EQ(RepeatedDirections(&kb, &pad), 0u);
}

TEST_F(RoutingTest, ControllerDirectionsRepeatLikeKeys) {
  MouseActive = 0;
  const InputRecord kb = Pressed(0);
  // Controller bit 0 gives the same direction mask, 1, as a key for up would, and its hold starts
  // at time 0, so 501 is the first repeating millisecond.
  InputRecord pad{0, 0, PadBit(0), PadBit(0), 0};
  EXPECT_EQ(RepeatedDirections(&kb, &pad), 1u);
  UpdateKeyHold(&kb, &pad, 0);
  pad.pressed = 0;
  EXPECT_EQ(RepeatedDirections(&kb, &pad), 0u);
  ExpireKeyHold(501);
  EXPECT_EQ(RepeatedDirections(&kb, &pad), 1u);
}

TEST_F(RoutingTest, DirectionsDoNothingWhileTheMouseWasUsedLast) {
  MouseActive = 1;
  const InputRecord kb = Pressed(kKeyBitUp), pad = Pressed(0);
  EXPECT_EQ(RepeatedDirections(&kb, &pad), 0u);
  // The fixture does not reset this, and left at 1 it would silence directions in later tests.
  MouseActive = 0;
}

TEST_F(RoutingTest, FailedQuickSavePlaysNoDoneSound) {
  // No save can be written yet: the "done" sound must not claim otherwise.
  QuickSaveWithSound();
  EXPECT_EQ(LastSystemSound, kSoundNone);
}

TEST_F(RoutingTest, SkipHeldFlagFollowsCtrlAndControllerBit13) {
  InputRecord kb = Pressed(kKeyBitRCtrl), pad = Pressed(0);
  OnKeyInput(0, &kb, &pad);
  EXPECT_EQ(SkipHeldByKey, 1u);
  kb = Pressed(0);
  OnKeyInput(15, &kb, &pad);
  EXPECT_EQ(SkipHeldByKey, 0u);
  // Held without being pressed: the flag follows the held bits, not the moment of pressing.
  pad = InputRecord{0, 0, PadBit(13), 0, 0};
  OnKeyInput(30, &kb, &pad);
  EXPECT_EQ(SkipHeldByKey, 1u);
}

// A skip held on with Ctrl ends when the window loses the focus: the window's
// background check reads the flag the key handler sets.
TEST_F(RoutingTest, SkipHeldByCtrlStopsWhenTheFocusGoes) {
  MessageState.skip = 1;
  InputRecord kb = Pressed(kKeyBitRCtrl), pad = Pressed(0);
  OnKeyInput(0, &kb, &pad);
  // The call does more than answer: skip must be off afterwards. The key frame has to come first,
  // since it sets the flag this check reads.
  EXPECT_EQ(IsSkipOrAutoActive(), 0);
  EXPECT_EQ(MessageState.skip, 0u);
  MessageState.skip = 0;
}

// F6 turns auto mode on, and auto mode then ends a typed message on its own
// once the message's time has passed.
TEST_F(RoutingTest, F6TurnsAutoModeOnAndAutoModeAdvancesTheMessage) {
  std::memset(&MessageState, 0, sizeof MessageState);
  std::memset(&AutoModeState, 0, sizeof AutoModeState);
  // Together these describe a message that is fully typed and waiting for a key.
  MessageState.active = MessageState.waiting = MessageState.typed = MessageState.keyWait = 1;
  GameSettings.AutoMsg = 1;  // 7 ms a byte and 70 ms
  AutoModeState.textLength = 10;
  InputRecord kb = Pressed(kKeyBitF6), pad = Pressed(0);
  OnKeyInput(1000, &kb, &pad);
  ASSERT_EQ(AutoModeState.autoMode, 1u);
  EXPECT_EQ(AutoModeState.clickWaitStarted, 1u);
  // The wait counts from the F6 press at 1000: 10 bytes * 7 + 70 = 140 ms. At 1139 the message
  // still stands, and at exactly 1140 it ends.
  TickGameState(15, 1000 + 10 * 7 + 70 - 1);
  EXPECT_EQ(MessageState.active, 1u);
  TickGameState(15, 1000 + 10 * 7 + 70);
  EXPECT_EQ(MessageState.active, 0u);
  MessageState.active = MessageState.waiting = 1;  // the next message waits
  kb = Pressed(kKeyBitF6);
  OnKeyInput(2000, &kb, &pad);
  EXPECT_EQ(AutoModeState.autoMode, 0u);
  std::memset(&MessageState, 0, sizeof MessageState);
}

}  // namespace
