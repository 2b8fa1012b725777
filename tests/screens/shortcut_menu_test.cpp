// The shortcut menu over the sample story's pictures: its enabled rules at
// the title and in play, the key focus over its grid, and its close.
#include "screens/shortcut_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/surface_slots.h"
#include "platform/input/cursor.h"
#include "screens/input_routing.h"
#include "screens/save_files.h"
#include "screens/screen_framework.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/transitions.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"
#include "support/demo_game_test.h"

namespace {

// Each test opens the real menu over the demo pictures, drives it through the focus, hit-test or
// input calls, and reads the outcome back from shared globals such as SystemUiFlags,
// ShortcutMenuState and TransitionState. Opening turns a transition on, and several tests switch
// it off by hand before they go on. The globals outlive a test, so the fixture closes a menu left
// open and resets the title, lock and save flags before the next one.
class ShortcutMenu : public MenuGameTest {
 protected:
  void TearDown() override {
    if (SystemUiFlags.ShortcutOpen) CloseShortcutMenu(1, 0);
    SystemUiFlags.MenusDisabled = 0;
    SetScriptVar(kVarTitleMenu, 0);
    MenuGameTest::TearDown();
    AnySaveExists = 0;
  }
};

// The centre of an item's normal frame.
void ItemCentre(i32 item, i32* x, i32* y) {
  // Each item owns two records after the base picture's record 0, and the normal one comes first:
  // item 1 reads records[1], item 7 reads records[13].
  const ZelFrameRecord& r = MenuFrames.records[2 * item - 1];
  *x = r.x + i32(r.width / 2);
  *y = r.y + i32(r.height / 2);
}

TEST_F(ShortcutMenu, ItemsFollowTheTitleTheLockAndTheSaves) {
  ASSERT_EQ(OpenShortcutMenu(), 1);
  EXPECT_EQ(SystemUiFlags.ShortcutOpen, 1u);
  EXPECT_EQ(GamePaused, 1u);
  EXPECT_EQ(TransitionState.on, 1u);
  TransitionState.on = 0;
  // The columns of enabled are items 1 to 7. Without a save item 4 goes off, at the title items 3
  // and 5 do, and under the lock items 3 and 4 do.
  struct Case {
    u16 atTitle;
    u32 locked, anySave;
    bool enabled[7];
  } cases[] = {
      {0, 0, 1, {true, true, true, true, true, true, true}},
      {0, 0, 0, {true, true, true, false, true, true, true}},
      {1, 0, 1, {true, true, false, true, false, true, true}},
      {0, 1, 1, {true, true, false, false, true, true, true}},
  };
  for (const Case& c : cases) {
    SetScriptVar(kVarTitleMenu, c.atTitle);
    SystemUiFlags.MenusDisabled = c.locked;
    AnySaveExists = c.anySave;
    for (i32 item = 1; item <= 7; ++item) {
      SCOPED_TRACE(testing::Message() << "title " << c.atTitle << " locked " << c.locked << " save " << c.anySave
                                      << " item " << item);
      EXPECT_EQ(IsShortcutItemEnabled(item), c.enabled[item - 1] ? 1 : 0);
      i32 x = 0, y = 0;
      ItemCentre(item, &x, &y);
      // A disabled item answers like empty ground, so the pointer can't reach it even at its
      // centre.
      EXPECT_EQ(ShortcutHitTest(x, y), c.enabled[item - 1] ? item : 0);
    }
  }
  // A point off the 1280-wide screen gives -1, while one on the screen but over no item gives 0.
  // Since x counts from 0, 1280 is already outside.
  EXPECT_EQ(ShortcutHitTest(-1, 10), -1);
  EXPECT_EQ(ShortcutHitTest(1280, 10), -1);
  EXPECT_EQ(ShortcutHitTest(5, 5), 0);
}

TEST_F(ShortcutMenu, KeyFocusMovesOverTheGridSkippingDisabledItems) {
  ASSERT_EQ(OpenShortcutMenu(), 1);
  // Item 4 is enabled only while a save exists, and the walk below has to stop on it.
  AnySaveExists = 1;
  struct Step {
    i32 (*move)();
    i32 to;
  } steps[] = {{MoveShortcutFocusUp, 1},    {MoveShortcutFocusRight, 2}, {MoveShortcutFocusRight, 3},
               {MoveShortcutFocusRight, 4}, {MoveShortcutFocusDown, 5},  {MoveShortcutFocusRight, 6},
               {MoveShortcutFocusRight, 7}, {MoveShortcutFocusRight, 7}, {MoveShortcutFocusLeft, 6},
               {MoveShortcutFocusUp, 4}};
  for (const Step& s : steps) {
    // A move returns the item it reaches and the caller stores it. The steps build on each other,
    // so their order matters: right from 7 stays at 7, and up from 6 lands on 4.
    ShortcutMenuState.focusItem = s.move();
    EXPECT_EQ(ShortcutMenuState.focusItem, s.to);
  }
  // At the title, save and back-to-the-game are never focused.
  SetScriptVar(kVarTitleMenu, 1);
  ShortcutMenuState.focusItem = 0;
  ShortcutMenuState.focus = NavCell{0, 0};
  EXPECT_EQ(FocusShortcutFirst(), 1);
  // Item and grid cell are set together so that the move starts from item 2. Item 3 is disabled at
  // the title, so right goes on to 4.
  ShortcutMenuState.focusItem = 2;
  ShortcutMenuState.focus = NavCell{1, 0};
  EXPECT_EQ(MoveShortcutFocusRight(), 4);
  ShortcutMenuState.focusItem = 4;
  // In play the same move from 4 gave 5; with 5 disabled at the title it gives 6.
  EXPECT_EQ(MoveShortcutFocusDown(), 6);
}

TEST_F(ShortcutMenu, CloseHandsOverOrReturnsToTheGame) {
  // A right click: back to the game with the cancel sound.
  ASSERT_EQ(OpenShortcutMenu(), 1);
  TransitionState.on = 0;
  OnRightClick();
  EXPECT_EQ(SystemUiFlags.ShortcutOpen, 0u);
  EXPECT_EQ(LastSystemSound, kSoundCancel);
  EXPECT_EQ(ReturningToGame, 1u);
  int w = 0, h = 0;
  EXPECT_EQ(GetSlotSize(kSlotScreenBase, &w, &h), 0) << "the pictures are released";
  // The first close left the return to the game under way. It is ended by hand here so that the
  // second opening starts from a running game.
  ReturningToGame = 0;
  TransitionState.on = 0;
  ResumeGameClock(0);
  // Quit asks over the open menu; the menu stays.
  ASSERT_EQ(OpenShortcutMenu(), 1);
  TransitionState.on = 0;
  i32 x = 0, y = 0;
  ItemCentre(kShortcutQuit, &x, &y);
  // The pointer moves first because the focus has to be on Quit before the click.
  OnMouseMove(x, y, 0);
  EXPECT_EQ(ShortcutMenuState.focusItem, kShortcutQuit);
  OnLeftClick(x, y);
  EXPECT_EQ(SystemUiFlags.Quit, 1u);
  EXPECT_EQ(YesNoOpen, 1u);
  EXPECT_EQ(SystemUiFlags.ShortcutOpen, 1u);
  CloseYesNo();
  YesNoOpen = 0;
  // A silent close (the title request) carries nothing out.
  SystemUiFlags.ShortcutAction = 3;
  // The sound record is cleared first, so that kSoundNone below proves this close was silent and
  // is not a leftover from an earlier sound.
  ResetLastSystemSound();
  CloseShortcutMenu(1, 0);
  EXPECT_EQ(SystemUiFlags.ShortcutOpen, 0u);
  EXPECT_EQ(LastSystemSound, kSoundNone);
  EXPECT_EQ(ReturningToGame, 0u);
}

// A tile's rounded corner is clear in its mask: there the menu shows the
// base laid over the scene, worked out here from the files' own bytes.
TEST_F(ShortcutMenu, TileCornersShowTheBaseOverTheScene) {
  PauseGameClock();
  CaptureSceneForMenu(0, 0);
  ResumeGameClock(0);
  // The scene is copied pixel by pixel before the menu opens, row after row, so pixel (x, y) is at
  // y * 1280 + x.
  std::vector<u32> scene(size_t(1280) * 720);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) scene[size_t(y) * 1280 + x] = ReadSurfacePixel(GetSlotSurface(kSlotScreenImage), x, y);
  ASSERT_EQ(OpenShortcutMenu(), 1);
  TransitionState.on = 0;
  const char* pictures = ResolveImageArchive("shortcut.zel");
  const char* masks = ResolveImageArchive("shortcut.msk");
  ZelFrameRecord baseRec{};
  u32 bits = 0;
  u8* planes = nullptr;
  u8* base = DecodeFramePlanes("shortcut.zel", pictures, 1, 0, &baseRec, &bits, &planes);
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(baseRec.width, 1280u);
  ASSERT_EQ(baseRec.height, 720u);
  u8 *baseMaskRaw = nullptr, *baseMask = nullptr;
  ASSERT_EQ(LoadMaskBuffer(masks, "shortcut.msk", 1, &baseMaskRaw, &baseMask, nullptr, nullptr), 1);
  DrawShortcutMenu();
  // The menu is drawn into the transition's next slot, so the pixels are read there even though
  // the transition is switched off.
  HostSurface* menu = GetSlotSurface(int(TransitionState.nextSlot));
  ASSERT_NE(menu, nullptr);
  const size_t plane = size_t(1280) * 720;
  for (i32 item = kShortcutSettings1; item <= kShortcutQuit; ++item) {
    const ZelFrameRecord& r = MenuFrames.records[2 * item - 1];
    u8 *tileRaw = nullptr, *tileMask = nullptr;
    // Frame numbers count from 1 and records from 0, so mask frame 2 * item belongs to records[2 *
    // item - 1].
    ASSERT_EQ(LoadMaskBuffer(masks, "shortcut.msk", 2 * item, &tileRaw, &tileMask, nullptr, nullptr), 1);
    const struct {
      i32 x, y;
    } corners[] = {{0, 0}, {i32(r.width) - 1, 0}, {0, i32(r.height) - 1}, {i32(r.width) - 1, i32(r.height) - 1}};
    for (const auto& c : corners) {
      SCOPED_TRACE(testing::Message() << "item " << item << " corner " << c.x << "," << c.y);
      // The blend below leaves the tile out, which holds only where its mask is 0.
      ASSERT_EQ(tileMask[size_t(c.y) * r.width + size_t(c.x)], 0) << "the tile's corner is clear";
      const i32 x = r.x + c.x, y = r.y + c.y;
      const size_t at = size_t(y) * 1280 + size_t(x);
      const u32 a = baseMask[at], under = scene[at], shown = ReadSurfacePixel(menu, x, y);
      for (int ch = 0; ch < 3; ++ch) {
        // The planes lie one after another, 921600 bytes each, in the same order as the pixel's
        // bytes from the lowest up, so ch picks the same colour in both.
        const int b = planes[plane * size_t(ch) + at];  // blue, green, red planes
        const int s = int((under >> (8 * ch)) & 0xFF);
        // Mask 255 gives the base alone and 0 the scene alone. With b = 200, s = 100 and a = 128
        // it is (25600 + 12700) / 255 = 150.
        const int want = (b * int(a) + s * int(255 - a)) / 255;
        // The margin of 2 allows for a blend that rounds differently from this whole-number
        // division.
        EXPECT_NEAR(int((shown >> (8 * ch)) & 0xFF), want, 2) << "channel " << ch;
      }
    }
    free(tileRaw);
  }
  free(baseMaskRaw);
  free(base);
}

// Without its pictures the menu does not open and the game goes on.
TEST_F(ShortcutMenu, MissingPicturesLeaveItClosed) {
  HidePictures();
  EXPECT_EQ(OpenShortcutMenu(), 0);
  EXPECT_EQ(SystemUiFlags.ShortcutOpen, 0u);
  EXPECT_EQ(GamePaused, 0u);
  int w = 0, h = 0;
  // A failed opening must leave no captured scene behind in its slot.
  EXPECT_EQ(GetSlotSize(kSlotMenuCapture, &w, &h), 0);
  ShowDemoPictures();
}

}  // namespace
