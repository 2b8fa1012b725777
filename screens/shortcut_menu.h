// The shortcut menu: a full-screen screen of seven large items leading to
// the settings pages, the save and load screens, back to the game, the
// title and quitting. Its open flag and its chosen action live in
// SystemUiFlags (ShortcutOpen, ShortcutAction).
#pragma once
#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"
#include "screens/nav_grid.h"

enum ShortcutItem : i32 {
  kShortcutSettings1 = 1,
  kShortcutSettings2 = 2,
  kShortcutSave = 3,
  kShortcutLoad = 4,
  kShortcutBack = 5,
  kShortcutTitle = 6,
  kShortcutQuit = 7,
};

// Lifetime: zeroed by the game start-up; the hit map lives while the menu is open.
struct ShortcutMenuStateBlock {
  i32 focusItem;  // item under the mouse or the key focus: 0 none, -1 outside the picture
  NavCell focus;  // the key focus cell
  MaskBuffer hitMap;  // "shortip.msk": bytes are item ids, read with its own size
};
extern ShortcutMenuStateBlock ShortcutMenuState;
extern const NavGrid ShortcutNavGrid;

// 1 when open; 0 (nothing open, the clock running) when its picture, masks
// or hit map cannot be read.
int OpenShortcutMenu();
void OpenShortcutMenuFromGame();
// Closes the menu; unless silent, plays its sound and carries out
// ShortcutAction (cancel: the menu was dismissed, not decided).
void CloseShortcutMenu(int silent, int cancel);
// Draws into the next capture slot.
void DrawShortcutMenu();
i32 ShortcutHitTest(i32 x, i32 y);  // item, 0 (disabled or none), -1 outside 1280x720
int IsShortcutItemEnabled(i32 id);
i32 FocusShortcutFirst();
i32 MoveShortcutFocusUp();
i32 MoveShortcutFocusDown();
i32 MoveShortcutFocusLeft();
i32 MoveShortcutFocusRight();
// Carries out an item; byMouse: a click (decide sound first, questions with
// no button selected and the cursor glide).
void ChooseShortcutItem(i32 item, int byMouse);

void ShortcutMenuKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void ShortcutMenuMouseMove(i32 x, i32 y);
void ShortcutMenuClick(i32 x, i32 y);
