// What the player does on the save and load screen: the pointer and the keys
// move the focus, and a decided item saves, asks before an overwrite or a
// load, turns the page or leaves for another screen.
#include "platform/input/cursor.h"
#include "platform/input/input_dispatch.h"
#include "screens/config_screen.h"
#include "screens/input_routing.h"
#include "screens/input_routing_actions.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "screens/screen_framework.h"
#include "screens/shortcut_menu.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/stage_planes.h"
#include "script/stage/transitions.h"
#include "script/vm/script_variables.h"

bool AtTitleByScript() { return SystemUiFlags.SaveLoadOpenedByScript && GetScriptVar(kVarTitleMenu); }

namespace {

SaveLoadScreenStateBlock& S = SaveLoadScreenState;

void SetFocus(i32 item) {
  if (item == S.focusItem) return;
  S.focusItem = item;
  SystemUiFlags.MenuRedraw = 1;
  if (item != 0) PlaySystemSound(kSoundCursor);
}

void DecideEntry(int entry, int fromKeys) {
  if (S.mode == 0) {
    if (S.page >= kSaveLoadRingPage) return;
    const int slot = S.page * 10 + entry + 1;
    PlaySystemSound(kSoundDecide);
    if (SaveFileExists(slot, 0)) {
      SystemUiFlags.OverwriteSave = 1;
      AskYesNo(kYesNoOverwrite, !fromKeys);
      return;
    }
    // A save that fails has told the player why; the entry stays empty.
    if (!SaveGame(slot, 0)) return;
    ReloadSaveThumbnail(slot, entry);
    SystemUiFlags.MenuFullRedraw = 1;
    SystemUiFlags.MenuRedraw = 1;
    DrawSaveLoadPage();
    StartTransition(25, 300);
    return;
  }
  // Only a save the load would take is offered: a damaged entry asks nothing.
  if (S.entryState[entry] != kSaveEntryShown) return;
  u32 request = 0;
  if (S.page < kSaveLoadRingPage) {
    const int slot = S.page * 10 + entry + 1;
    if (!SaveFileExists(slot, 0)) return;
    request = u32(slot);
  } else if (entry < 5) {
    const int slot = S.autoList[entry];
    if (!SaveFileExists(slot, 1)) return;
    request = 200 + u32(slot);
  } else {
    const int slot = S.quickList[entry - 5];
    if (!SaveFileExists(slot, 0)) return;
    request = u32(slot);
  }
  PlaySystemSound(kSoundDecide);
  SystemUiFlags.Load = 1;
  SystemUiFlags.RequestSlot = request;
  AskYesNo(kYesNoLoad, !fromKeys);
}

// The controller's page buttons repeat as the directions do.
bool PageKey(const InputRecord* pad, int bit, int holdEntry) {
  return !MouseActive && (pad->held & PadBit(bit)) && !KeyHoldTable[holdEntry].held;
}

}  // namespace

void DecideSaveLoadItem(i32 item, int fromKeys) {
  if (item >= kItemFirstEntry && item < kItemFirstEntry + kSaveLoadEntries) {
    DecideEntry(item - kItemFirstEntry, fromKeys);
    return;
  }
  if (item >= kItemFirstTab && item < kItemFirstTab + kSaveLoadPages) {
    if (item - kItemFirstTab == S.page) return;
    PlaySystemSound(kSoundDecide);
    SetSaveLoadPage(item - kItemFirstTab, fromKeys);
    return;
  }
  switch (item) {
    case kItemSettings1:
    case kItemSettings2:
      PlaySystemSound(kSoundDecide);
      CloseSaveLoad(0);
      OpenConfig(item == kItemSettings1 ? 1 : 2, GetScriptVar(kVarTitleMenu) ? 1 : 0);
      break;
    case kItemToSave:
    case kItemToLoad:
      if ((item == kItemToSave) != (S.mode == 1) || SystemUiFlags.SaveLoadOpenedByScript) break;
      if (item == kItemToLoad && !AnySaveExists) break;
      PlaySystemSound(kSoundDecide);
      OpenSaveLoad(item == kItemToSave ? 0 : 1, 0);
      break;
    case kItemShortcut:
      PlaySystemSound(kSoundDecide);
      CloseSaveLoad(0);
      OpenShortcutMenu();
      break;
    case kItemBack:
      if (AtTitleByScript()) break;
      PlaySystemSound(kSoundDecide);
      CloseSaveLoad(300);
      ReturnToGame();
      break;
    case kItemTitle:
      PlaySystemSound(kSoundDecide);
      if (AtTitleByScript()) {
        // Straight back to the title scene the script shows; the clock runs on
        // at once, since no return transition will resume it.
        CloseSaveLoad(0);
        ComposeStage(0);
        StartTransition(142, 300);
      } else {
        SystemUiFlags.Title = 1;
        AskYesNo(kYesNoTitle, !fromKeys);
      }
      break;
    case kItemQuit:
      PlaySystemSound(kSoundDecide);
      SystemUiFlags.Quit = 1;
      AskYesNo(kYesNoQuit, !fromKeys);
      break;
    default: break;
  }
}

void SaveLoadMouseMove(i32 x, i32 y) { SetFocus(SaveLoadHitTest(x, y)); }

void SaveLoadClick(i32 x, i32 y) { DecideSaveLoadItem(SaveLoadHitTest(x, y), 0); }

void SaveLoadKeyInput(const InputRecord* keyboard, const InputRecord* pad) {
  const u32 dirs = RepeatedDirections(keyboard, pad);
  if (dirs & 1u) SetFocus(MoveSaveLoadFocusUp());
  else if (dirs & 2u) SetFocus(MoveSaveLoadFocusDown());
  else if (dirs & 4u) SetFocus(MoveSaveLoadFocusLeft());
  else if (dirs & 8u) SetFocus(MoveSaveLoadFocusRight());

  // Entries 8 and 9 of the hold table follow controller bits 8 and 9.
  const bool back = PageKey(pad, 8, 8), forward = PageKey(pad, 9, 9);
  if (back || forward) {
    PlaySystemSound(kSoundDecide);
    const int page = back ? (S.page + kSaveLoadPages - 1) % kSaveLoadPages : (S.page + 1) % kSaveLoadPages;
    SetSaveLoadPage(page, 1);
    return;
  }
  const bool decide = (keyboard->pressed & kKeyBitReturn) || (pad->pressed & PadBit(4));
  const bool cancel = (keyboard->pressed & kKeyBitSpace) || (pad->pressed & (PadBit(5) | PadBit(7)));
  if (decide && S.focusItem != 0) {
    DecideSaveLoadItem(S.focusItem, 1);
  } else if (cancel) {
    PlaySystemSound(kSoundCancel);
    CloseSaveLoad(300);
    ReturnToGame();
  }
}
