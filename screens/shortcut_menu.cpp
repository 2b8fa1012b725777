/*
 * Runs the shortcut menu from opening to the action it leads to. OpenShortcutMenu loads the
 * pictures and draws the first image between BeginScreenOpen and FinishScreenOpen. Keys and hover
 * then change focusItem through StoreFocus, which asks for a redraw, and a choice goes through
 * ChooseShortcutItem. Items that leave the menu store ShortcutAction first and call
 * CloseShortcutMenu second, because the close reads the action to pick its sound and the next
 * screen.
 */
#include "screens/shortcut_menu.h"

#include <cstdio>

#include "platform/files/image_routing.h"
#include "platform/graphics/surface_slots.h"
#include "platform/input/input_devices.h"
#include "screens/config_screen.h"
#include "screens/input_routing.h"
#include "screens/input_routing_actions.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "screens/screen_framework.h"
#include "platform/graphics/system_pictures.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/transitions.h"
#include "script/vm/script_variables.h"

ShortcutMenuStateBlock ShortcutMenuState;

// The zeros hold no item; they place 5, 6 and 7 at indexes 4 to 6, past the four entries of the
// first line.
const NavGrid ShortcutNavGrid = {{{1, 2, 3, 4}, {0, 0, 0, 0, 5, 6, 7}}};

namespace {

constexpr int kBackAtTitleFrame = 15;

bool AtTitle() { return GetScriptVar(kVarTitleMenu) != 0; }

bool Enabled(i32 id) { return IsShortcutItemEnabled(id) != 0; }

// Frame of an item: 2i - 1, focused 2i; "back to the game" has its own
// frame at the title, where it cannot be chosen.
int ItemFrame(i32 item) {
  // Index 0 is the base picture, so item 1 uses frames 1 and 2, item 7 uses 13 and 14, and the
  // title frame 15 follows them.
  if (item == ShortcutMenuState.focusItem) return 2 * item;
  if (item == kShortcutBack && AtTitle()) return kBackAtTitleFrame;
  return 2 * item - 1;
}

// Releases the whole slot band whatever was loaded, so it also serves an opening that failed
// halfway. With the count at 0, DrawShortcutMenu skips every item.
void FreeShortcutPictures() {
  FreeMaskBuffer(&ShortcutMenuState.hitMap);
  for (int s = kSlotScreenFrames.first; s <= kSlotScreenFrames.Last(); ++s) ReleaseSlot(s);
  MenuFrames.count = 0;
}

// On failure, what was already loaded stays; the caller must free it.
bool LoadShortcutPictures() {
  // Every tile is composed through its mask over the base once, here, so
  // that drawing the menu is one copy per tile.
  if (!LoadMenuPicture("shortcut.zel") || !LoadMenuFrames("shortcut.msk", 0, 255)) return false;
  MaskBuffer& h = ShortcutMenuState.hitMap;
  if (!LoadMaskBuffer(ResolveImageArchive("shortip.msk"), "shortip.msk", 1, &h.raw, &h.plane, &h.width, &h.height)) {
    fprintf(stderr, "keltivane: shortip.msk cannot be read\n");
    return false;
  }
  return true;
}

// The title and quit items ask first and leave the menu open under the dialog.
void Ask(u32* request, i32 kind, int byMouse) {
  *request = 1;
  AskYesNo(kind, byMouse);
}

// Moving to 0 or -1 redraws without a sound, and an unchanged focus does nothing, so resting the
// mouse on an item costs no redraw.
i32 StoreFocus(i32 to) {
  if (to != ShortcutMenuState.focusItem) {
    ShortcutMenuState.focusItem = to;
    SystemUiFlags.MenuRedraw = 1;
    if (to > 0) PlaySystemSound(kSoundCursor);
  }
  return to;
}

}  // namespace

// Also takes raw hit map bytes: 0 and ids past 7 fall to the default and count as disabled.
int IsShortcutItemEnabled(i32 id) {
  const bool locked = SystemUiFlags.MenusDisabled != 0;
  switch (id) {
    case kShortcutSettings1:
    case kShortcutSettings2:
    case kShortcutTitle:
    case kShortcutQuit: return 1;
    case kShortcutSave: return !AtTitle() && !locked;
    case kShortcutLoad: return AnySaveExists && !locked;
    case kShortcutBack: return !AtTitle();
    default: return 0;
  }
}

int OpenShortcutMenu() {
  BeginScreenOpen();
  if (!LoadShortcutPictures()) {
    FreeShortcutPictures();
    FinishScreenOpen(0);
    return 0;
  }
  SystemUiFlags.ShortcutOpen = 1;
  SystemUiFlags.MenuRedraw = 1;
  ShortcutMenuState.focusItem = 0;
  ShortcutMenuState.focus = NavCell{0, 0};
  // Must come before FinishScreenOpen(1), whose transition leads to the capture slot drawn here.
  DrawShortcutMenu();
  FinishScreenOpen(1);
  return 1;
}

// The settings screen sets its own at-title flag from its opening argument,
// so nothing of it needs clearing here.
void OpenShortcutMenuFromGame() { OpenShortcutMenu(); }

// Action 0 covers two cases that differ only in sound: a dismissal passes cancel 1 and gets the
// cancel sound, the "back" item passes 0 and gets the decide sound. A silent close stops after
// freeing the pictures and clearing the flag, so the caller decides what follows.
void CloseShortcutMenu(int silent, int cancel) {
  u32 action = SystemUiFlags.ShortcutAction;
  if (!silent) PlaySystemSound(action == 0 && cancel ? kSoundCancel : kSoundDecide);
  FreeShortcutPictures();
  SystemUiFlags.ShortcutOpen = 0;
  if (silent) return;
  // The pad's direct load button does not check for a save, so without one it ends on the second
  // settings page.
  if (action == kShortcutLoad && !AnySaveExists) action = kShortcutSettings2;
  const int atTitle = AtTitle() ? 1 : 0;
  switch (action) {
    case 0: ReturnToGame(); break;
    case kShortcutSettings1:
    case kShortcutSettings2: OpenConfig(int(action), atTitle); break;
    case kShortcutSave:
    case kShortcutLoad:
      SystemUiFlags.SaveLoadOpenedByScript = u32(atTitle);
      // Turns the item into the screen's mode: save gives 3 - 3 = 0, load 4 - 3 = 1.
      OpenSaveLoad(int(action) - kShortcutSave, 1);
      break;
    default: ReturnToGame(); break;
  }
}

void DrawShortcutMenu() {
  const int dst = int(TransitionState.nextSlot);
  const Rect full{0, 0, 1280, 720};
  const BlitCommand base[2] = {{dst, kSlotScreenBase, &full, &full, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(base);
  for (i32 item = kShortcutSettings1; item <= kShortcutQuit; ++item) {
    const int frame = ItemFrame(item);
    // A picture with fewer frames than expected leaves those items undrawn instead of reading
    // stale records.
    if (frame < 1 || u32(frame) >= MenuFrames.count) continue;
    const ZelFrameRecord& rec = MenuFrames.records[frame];
    const Rect src{0, 0, i32(rec.width), i32(rec.height)};
    const Rect at{rec.x, rec.y, rec.x + i32(rec.width), rec.y + i32(rec.height)};
    const BlitCommand one[2] = {{dst, kSlotScreenBase + frame, &src, &at, 0},
                                {kEndOfBlitList, 0, nullptr, nullptr, 0}};
    RunBlitList(one);
  }
}

// A disabled item gives 0, the same as empty background, so it can be neither focused nor clicked
// by mouse.
i32 ShortcutHitTest(i32 x, i32 y) {
  if (x < 0 || y < 0 || x >= 1280 || y >= 720) return -1;
  const MaskBuffer& h = ShortcutMenuState.hitMap;
  // The hit map is read with its own size, whatever the screen's.
  if (!h.plane || u32(x) >= h.width || u32(y) >= h.height) return 0;
  // One byte per pixel, row by row: in a map 1280 wide, x 5, y 2 reads byte 2 * 1280 + 5 = 2565.
  const i32 id = h.plane[size_t(y) * h.width + size_t(x)];
  return Enabled(id) ? id : 0;
}

i32 FocusShortcutFirst() { return NavGridFirst(&ShortcutNavGrid, &ShortcutMenuState.focus, Enabled); }
// The moves take focusItem besides the cell because the hover changes only the item, so the two
// can differ.
i32 MoveShortcutFocusUp() {
  return NavGridUp(&ShortcutNavGrid, &ShortcutMenuState.focus, ShortcutMenuState.focusItem, Enabled, Enabled);
}
i32 MoveShortcutFocusDown() {
  return NavGridDown(&ShortcutNavGrid, &ShortcutMenuState.focus, ShortcutMenuState.focusItem, Enabled);
}
i32 MoveShortcutFocusLeft() {
  return NavGridLeft(&ShortcutNavGrid, &ShortcutMenuState.focus, ShortcutMenuState.focusItem, Enabled);
}
i32 MoveShortcutFocusRight() {
  return NavGridRight(&ShortcutNavGrid, &ShortcutMenuState.focus, ShortcutMenuState.focusItem, Enabled);
}

void ChooseShortcutItem(i32 item, int byMouse) {
  // Also stops a choice made with nothing focused (0 or -1).
  if (!Enabled(item)) return;
  // Title and quit can end in a question with the menu still open, where CloseShortcutMenu plays
  // nothing. For the other items chosen by key, the close plays the sound.
  if (byMouse || item == kShortcutTitle || item == kShortcutQuit) PlaySystemSound(kSoundDecide);
  switch (item) {
    case kShortcutSettings1:
    case kShortcutSettings2:
    case kShortcutSave:
    case kShortcutLoad:
      SystemUiFlags.ShortcutAction = u32(item);
      CloseShortcutMenu(0, 0);
      break;
    case kShortcutBack:
      SystemUiFlags.ShortcutAction = 0;
      CloseShortcutMenu(0, 0);
      break;
    case kShortcutTitle:
      // Already at the title there is nothing to ask, so the item just closes the menu.
      if (AtTitle()) {
        SystemUiFlags.ShortcutAction = 0;
        CloseShortcutMenu(0, 0);
      } else {
        Ask(&SystemUiFlags.Title, kYesNoTitle, byMouse);
      }
      break;
    case kShortcutQuit: Ask(&SystemUiFlags.Quit, kYesNoQuit, byMouse); break;
    default: break;
  }
}

void ShortcutMenuKeyInput(const InputRecord* keyboard, const InputRecord* pad) {
  const u32 dirs = RepeatedDirections(keyboard, pad);
  // The focus moves first, so a confirm in the same call acts on the new item. With several
  // directions held, up wins over down, left and right.
  if (dirs & 1u) StoreFocus(MoveShortcutFocusUp());
  else if (dirs & 2u) StoreFocus(MoveShortcutFocusDown());
  else if (dirs & 4u) StoreFocus(MoveShortcutFocusLeft());
  else if (dirs & 8u) StoreFocus(MoveShortcutFocusRight());
  const auto key = [&](u32 bits) { return (keyboard->pressed & bits) != 0; };
  const auto padKey = [&](int bit) { return (pad->pressed & PadBit(bit)) != 0; };
  u32 direct = 0;
  if ((key(kKeyBitF3) && AnySaveExists) || padKey(12)) direct = kShortcutLoad;
  else if (key(kKeyBitF1) || padKey(13)) direct = kShortcutSettings1;
  else if (key(kKeyBitF2) && !AtTitle() && !SystemUiFlags.MenusDisabled) direct = kShortcutSave;
  if (direct) {
    SystemUiFlags.ShortcutAction = direct;
    CloseShortcutMenu(0, 0);
    // The menu is closed by now; going on could let Return or Space in the same input close it a
    // second time.
    return;
  }
  if (key(kKeyBitReturn) || padKey(4)) {
    ChooseShortcutItem(ShortcutMenuState.focusItem, 0);
  } else if (key(kKeyBitSpace) || padKey(5)) {
    SystemUiFlags.ShortcutAction = 0;
    CloseShortcutMenu(0, 1);
  }
}

// The hover leaves the key focus cell where the keys put it.
void ShortcutMenuMouseMove(i32 x, i32 y) { StoreFocus(ShortcutHitTest(x, y)); }

// The click's position is ignored; it chooses the item last focused by hover or keys.
void ShortcutMenuClick(i32, i32) { ChooseShortcutItem(ShortcutMenuState.focusItem, 1); }
