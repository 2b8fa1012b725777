// The system menu over the sample story's pictures: which items may be
// chosen, where the keys go, the fades, a failed load, and what the items do.
#include "screens/system_menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/graphics/surface_slots.h"
#include "platform/input/cursor.h"
#include "screens/input_routing.h"
#include "screens/save_files.h"
#include "screens/screen_framework.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/transitions.h"
#include "script/vm/script_file.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "support/demo_game_test.h"

namespace {

class SystemMenu : public MenuGameTest {
 protected:
  void TearDown() override {
    MenuGameTest::TearDown();
    AnySaveExists = QuickSaveExists = 0;
  }
};

// The centre of an item's frame on the screen.
void ItemCentre(int frame, i32* x, i32* y) {
  const ZelFrameRecord& r = SystemMenuState.frames[frame];
  *x = kSystemMenuX + r.x + i32(r.width / 2);
  *y = (SystemMenuVariant() == 1 ? kSystemMenuTopFull : kSystemMenuTopShort) + r.y + i32(r.height / 2);
}

TEST_F(SystemMenu, ItemsAreEnabledHitAndSkippedByTheRules) {
  struct Case {
    int variant;
    u32 anySave, quickSave;
    i32 item;
    int frame;  // its normal frame: where the item sits
    bool enabled;
  } cases[] = {
      {1, 1, 1, 1, 1, true},  {1, 1, 1, 2, 2, true},  {1, 0, 0, 2, 2, false}, {1, 1, 0, 4, 4, false},
      {1, 1, 1, 4, 4, true},  {1, 0, 0, 3, 3, true},  {1, 0, 0, 7, 7, true},  {2, 0, 0, 5, 1, true},
      {2, 0, 0, 8, 2, true},  {2, 0, 0, 6, 3, true},  {2, 0, 0, 7, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << " item " << c.item << " saves " << c.anySave);
    ASSERT_EQ(LoadSystemMenu(c.variant), 1);
    AnySaveExists = c.anySave;
    QuickSaveExists = c.quickSave;
    EXPECT_EQ(IsSystemMenuItemEnabled(c.item), c.enabled ? 1 : 0);
    i32 x = 0, y = 0;
    ItemCentre(c.frame, &x, &y);
    EXPECT_EQ(SystemMenuHitTest(x, y), c.enabled ? c.item : 0);
  }
  // Outside the background: -1; on the background between items: 0.
  ASSERT_EQ(LoadSystemMenu(1), 1);
  EXPECT_EQ(SystemMenuHitTest(kSystemMenuX - 1, kSystemMenuTopFull + 40), -1);
  EXPECT_EQ(SystemMenuHitTest(kSystemMenuX + 2, kSystemMenuTopFull + 2), 0);
  EXPECT_EQ(SystemMenuHitTest(kSystemMenuX + 2, 719), -1);
}

TEST_F(SystemMenu, SelectionMovesStopAtTheEndsAndSkipDisabledItems) {
  struct Case {
    int variant;
    u32 anySave, quickSave;
    i32 from;
    bool next;
    i32 to;
  } cases[] = {
      {1, 1, 1, 0, true, 1},  {1, 1, 1, -1, false, 1}, {1, 1, 1, 1, false, 1}, {1, 1, 1, 7, true, 7},
      {1, 0, 0, 1, true, 3},  {1, 0, 0, 3, false, 1},  {1, 1, 0, 3, true, 5},  {1, 1, 0, 5, false, 3},
      {1, 1, 1, 3, true, 4},  {2, 0, 0, 0, true, 5},   {2, 0, 0, 0, false, 5}, {2, 0, 0, 5, true, 8},
      {2, 0, 0, 8, true, 6},  {2, 0, 0, 6, true, 7},   {2, 0, 0, 7, true, 7},  {2, 0, 0, 5, false, 5},
      {2, 0, 0, 7, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << " from " << c.from << (c.next ? " next" : " prev"));
    ASSERT_EQ(LoadSystemMenu(c.variant), 1);
    AnySaveExists = c.anySave;
    QuickSaveExists = c.quickSave;
    SystemMenuState.selection = c.from;
    EXPECT_EQ(c.next ? SelectNextSystemMenuItem() : SelectPrevSystemMenuItem(), c.to);
  }
}

// A variant whose files cannot be read leaves no menu: opening is refused,
// and asking for the same variant again tries again instead of answering 1.
TEST_F(SystemMenu, AFailedLoadLeavesNoMenuAndIsTriedAgain) {
  for (int variant : {5, 5, -1, 10}) {
    EXPECT_EQ(LoadSystemMenu(variant), 0) << variant;
    EXPECT_EQ(SystemMenuState.loaded, 0u);
    EXPECT_EQ(OpenSystemMenu(), 0);
    EXPECT_EQ(SystemMenuOpen, 0u);
    EXPECT_EQ(SystemMenuHitTest(600, 200), -1);
  }
  int w = 0, h = 0;
  EXPECT_EQ(GetSlotSize(kSlotSystemMenuFrames.first, &w, &h), 0) << "the old variant is released";
  // The full menu from a folder without pictures fails too, and loads once they are back.
  HidePictures();
  EXPECT_EQ(LoadSystemMenu(1), 0);
  EXPECT_EQ(LoadSystemMenu(1), 0);
  ShowDemoPictures();
  EXPECT_EQ(LoadSystemMenu(1), 1);
  EXPECT_EQ(OpenSystemMenu(), 1);
  EXPECT_EQ(SystemMenuOpen, 1u);
}

TEST_F(SystemMenu, FadesInAndOutUnlessEffectsAreSkipped) {
  struct Case {
    u32 effectSkip, inputLocked;
    bool fades;
  } cases[] = {{0, 0, true}, {1, 0, false}, {1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skip " << c.effectSkip << " locked " << c.inputLocked);
    ASSERT_EQ(LoadSystemMenu(1), 1);
    GameSettings.EffectSkip = c.effectSkip;
    SystemUiFlags.InputLocked = c.inputLocked;
    ASSERT_EQ(OpenSystemMenu(), 1);
    EXPECT_EQ(GamePaused, 1u);
    EXPECT_EQ(TransitionState.on, 1u) << "the crossfade onto the dimmed scene";
    TransitionState.on = 0;
    EXPECT_EQ(SystemMenuFading(), c.fades ? 1 : 0);
    int frames = 0;
    while (SystemMenuFading() && frames < 50) {
      DrawSystemMenu(3);
      ++frames;
    }
    EXPECT_EQ(frames, c.fades ? 4 : 0) << "10 counter steps, 3 a frame";
    CloseSystemMenu();
    EXPECT_EQ(SystemMenuOpen, 0u);
    EXPECT_EQ(GamePaused, 0u);
    EXPECT_EQ(SystemMenuFading(), c.fades ? 1 : 0);
    for (int i = 0; i < 20; ++i) DrawSystemMenu(8);  // a long frame ends it
    EXPECT_EQ(SystemMenuFading(), 0);
  }
  SystemUiFlags.InputLocked = 0;
  GameSettings.EffectSkip = 0;
}

TEST_F(SystemMenu, KeysAndClicksCarryOutTheItems) {
  ASSERT_EQ(LoadSystemMenu(1), 1);
  // Cancel closes with its sound.
  ASSERT_EQ(OpenSystemMenu(), 1);
  SystemMenuState.fading = 0;
  TransitionState.on = 0;
  InputRecord space{0, 0, kKeyBitSpace, kKeyBitSpace, 0}, none{};
  SystemMenuKeyInput(&space, &none);
  EXPECT_EQ(SystemMenuOpen, 0u);
  EXPECT_EQ(LastSystemSound, kSoundCancel);
  EXPECT_EQ(GamePaused, 0u);
  // Quit by a click: the question shows, the menu hands the pause on to it.
  SystemMenuState.fading = 0;
  ASSERT_EQ(OpenSystemMenu(), 1);
  SystemMenuState.fading = 0;
  i32 x = 0, y = 0;
  ItemCentre(7, &x, &y);
  SystemMenuMouseMove(x, y);
  EXPECT_EQ(SystemMenuSelectedItem(), kMenuItemQuit);
  EXPECT_EQ(LastSystemSound, kSoundCursor);
  SystemMenuClick(x, y);
  EXPECT_EQ(SystemUiFlags.Quit, 1u);
  EXPECT_EQ(YesNoOpen, 1u);
  EXPECT_EQ(YesNoSelection(), kYesNoNone) << "a click asks with no button selected";
  EXPECT_EQ(SystemMenuOpen, 0u);
  EXPECT_EQ(GamePaused, 1u);
  CloseYesNo();
  YesNoOpen = 0;
  SystemUiFlags.Quit = 0;
  ResumeGameClock(0);
  // Variant 2's item 8 asks the title question of its own kind.
  ASSERT_EQ(LoadSystemMenu(2), 1);
  ASSERT_EQ(OpenSystemMenu(), 1);
  SystemMenuState.fading = 0;
  SystemMenuState.selection = kMenuItemTitleShort;
  InputRecord ret{0, 0, kKeyBitReturn, kKeyBitReturn, 0};
  SystemMenuKeyInput(&ret, &none);
  EXPECT_EQ(SystemUiFlags.Title, 1u);
  EXPECT_EQ(YesNoDialogState.kind, kYesNoTitleFromMenu);
  EXPECT_EQ(YesNoSelection(), kYesNoYes) << "a key asks with yes selected";
}

// The quick save writes the next quick slot and closes the menu; with the
// menus locked by the script nothing is saved.
TEST_F(SystemMenu, QuickSaveFromTheMenu) {
  ASSERT_EQ(LoadSystemMenu(1), 1);
  for (u32 locked : {1u, 0u}) {
    SystemUiFlags.MenusDisabled = locked;
    ASSERT_EQ(OpenSystemMenu(), 1);
    SystemMenuState.fading = 0;
    SystemMenuState.selection = kMenuItemQuickSave;
    CarryOutSystemMenuItem(0);
    EXPECT_EQ(QuickSaveExists, locked ? 0u : 1u);
    EXPECT_EQ(SystemMenuOpen, locked ? 1u : 0u);
    if (locked) CloseSystemMenu();
  }
  SystemUiFlags.MenusDisabled = 0;
  EXPECT_EQ(GamePaused, 0u);
  EXPECT_EQ(FindNewestQuickSaveSlot(), 101);
  // With no script running there is nothing to save: the save is refused,
  // named on standard error, and the menu still closes.
  UnloadScript();
  QuickSaveExists = 0;
  ASSERT_EQ(OpenSystemMenu(), 1);
  SystemMenuState.selection = kMenuItemQuickSave;
  testing::internal::CaptureStderr();
  CarryOutSystemMenuItem(0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("quick save"), std::string::npos);
  EXPECT_EQ(QuickSaveExists, 0u);
  EXPECT_EQ(SystemMenuOpen, 0u);
  EXPECT_EQ(FindNewestQuickSaveSlot(), 101) << "the earlier quick save is still the newest";
}

// The quick load asks over the backdrop the menu was opened on: no capture
// again and no crossfade into the question.
TEST_F(SystemMenu, QuickLoadFromTheMenuAsksOverTheMenusBackdrop) {
  ASSERT_EQ(LoadSystemMenu(1), 1);
  ASSERT_EQ(OpenSystemMenu(), 1);
  SystemMenuState.selection = kMenuItemQuickSave;
  CarryOutSystemMenuItem(0);
  ASSERT_EQ(QuickSaveExists, 1u);
  for (int byMouse : {0, 1}) {
    SCOPED_TRACE(byMouse);
    ASSERT_EQ(OpenSystemMenu(), 1);
    SystemMenuState.fading = 0;
    TransitionState.on = 0;
    SystemMenuState.selection = kMenuItemQuickLoad;
    CarryOutSystemMenuItem(byMouse);
    EXPECT_EQ(SystemUiFlags.Load, 1u);
    EXPECT_EQ(SystemUiFlags.RequestSlot, 101u);
    EXPECT_EQ(YesNoOpen, 1u);
    EXPECT_EQ(YesNoDialogState.kind, kYesNoQuickLoad);
    EXPECT_EQ(YesNoSelection(), byMouse ? kYesNoNone : kYesNoYes);
    EXPECT_EQ(TransitionState.on, 0u) << "no crossfade into the question";
    EXPECT_EQ(SystemMenuOpen, 0u);
    EXPECT_EQ(GamePaused, 1u);
    CloseYesNo();
    YesNoOpen = 0;
    SystemUiFlags.Load = 0;
    ResumeGameClock(0);
  }
}

}  // namespace
