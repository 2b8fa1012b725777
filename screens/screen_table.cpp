/*
 * Lists the system screens as rows of callbacks, so that callers can work on whichever screen is
 * open without naming it. FirstOpenScreen asks the rows in table order and stops at the first that
 * reports itself open; ScreenGateOpen tells whether a handler of a row takes input at this moment.
 * The small functions ahead of the table fit the screens' flags and calls to the column types. The
 * open flags are read afresh on each lookup, so a row follows its screen without being told.
 */
#include "screens/screen_table.h"

#include "message/message_draw.h"
#include "screens/backlog_screen.h"
#include "screens/config_screen.h"
#include "screens/keyword_window.h"
#include "screens/save_load_screen.h"
#include "screens/screen_framework.h"
#include "screens/shortcut_menu.h"
#include "screens/system_menu.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"

namespace {

u32 ShortcutOpenNow() { return SystemUiFlags.ShortcutOpen; }
// Save and load share one row because the same handlers serve both; only SaveLoadMask tells them
// apart.
u32 SaveLoadOpenNow() { return SystemUiFlags.SaveScreenOpen || SystemUiFlags.LoadScreenOpen; }
u32 ConfigOpenNow() { return ConfigOpen; }
u32 DictionaryOpenNow() { return DictionaryOpen; }
u32 KeywordWindowOpenNow() { return KeywordWindowOpen; }
u32 BacklogOpenNow() { return BacklogScreenOpen; }
u32 SystemMenuOpenNow() { return SystemMenuOpen; }

// These adapters drop the wheel. The handlers of the keyword window and the backlog already fit
// the column and stand in the table directly.
void ShortcutMouse(i32 x, i32 y, i32) { ShortcutMenuMouseMove(x, y); }
void SaveLoadMouse(i32 x, i32 y, i32) { SaveLoadMouseMove(x, y); }
void ConfigMouse(i32 x, i32 y, i32) { ConfigMouseMove(x, y); }
void DictionaryMouse(i32 x, i32 y, i32) { DictionaryMouseMove(x, y); }

void SystemMenuMouse(i32 x, i32 y, i32) { SystemMenuMouseMove(x, y); }

// Unlike the save and settings screens, no sound or ReturnToGame here: CloseShortcutMenu does
// both, and action 0 with cancel 1 selects the cancel sound.
void ShortcutRight() {
  SystemUiFlags.ShortcutAction = 0;
  CloseShortcutMenu(0, 1);
}
void SaveLoadRight() {
  PlaySystemSound(kSoundCancel);
  CloseSaveLoad(300);
  ReturnToGame();
}
void ConfigRight() {
  PlaySystemSound(kSoundCancel);
  CloseConfig(300);
  ReturnToGame();
}
// The glossary screens close on a right click without a sound.
void DictionaryRight() { CloseDictionaryToKeywordWindow(); }
void KeywordWindowRight() { CloseKeywordWindowToGame(); }
void BacklogRight() {
  PlaySystemSound(kSoundCancel);
  CloseBacklogScreen();
}
void SystemMenuRight() {
  PlaySystemSound(kSoundCancel);
  CloseSystemMenu();
}

const char* SaveLoadMask() { return SystemUiFlags.SaveScreenOpen ? "save.msk" : "load.msk"; }
const char* ShortcutMask() { return "shortcut.msk"; }
const char* ConfigMask() { return "cfgbg.msk"; }
const char* BacklogMask() { return "blog.msk"; }
const char* KeywordWindowMask() { return "key_w.msk"; }
const char* DictionaryMask() { return "key_d.msk"; }

// Short names for the four gate columns: keys, mouse, click, right click. The system menu's F, T |
// F, F, T means that during its own fade only the right click passes, while during a transition
// without a fade only keys and clicks do.
constexpr u8 T = kGateTransition, F = kGateFade, N = kGateNone;

}  // namespace

const ScreenRow ScreenTable[] = {
    {"shortcut menu", kTargetShortcutMenu, ShortcutOpenNow, T, T, T, T, ShortcutMenuKeyInput, ShortcutMouse,
     ShortcutMenuClick, ShortcutRight, DrawShortcutMenu, ShortcutMask, nullptr, 0, nullptr, 0},
    {"save and load screen", kTargetSaveLoad, SaveLoadOpenNow, T, T, T, T, SaveLoadKeyInput, SaveLoadMouse,
     SaveLoadClick, SaveLoadRight, DrawSaveLoadPage, SaveLoadMask, nullptr, 1, nullptr, 1},
    {"settings screen", kTargetConfig, ConfigOpenNow, T, T, N, T, ConfigKeyInput, ConfigMouse, ConfigClick,
     ConfigRight, nullptr, ConfigMask, nullptr, 0, nullptr, 1},
    {"dictionary", kTargetDictionary, DictionaryOpenNow, T, N, T, N, DictionaryKeyInput, DictionaryMouse,
     DictionaryClick, DictionaryRight, DrawKeywordDictionary, DictionaryMask, nullptr, 0, nullptr, 0},
    {"keyword window", kTargetKeywordWindow, KeywordWindowOpenNow, T, N, T, N, KeywordWindowKeyInput,
     KeywordWindowMouseMove, KeywordWindowClick, KeywordWindowRight, DrawKeywordWindow, KeywordWindowMask, nullptr, 0, nullptr, 1},
    {"backlog screen", kTargetBacklog, BacklogOpenNow, T, T, T, T, BacklogKeyInput, BacklogMouseMove,
     OnBacklogClick, BacklogRight, DrawBacklogScreen, BacklogMask, BacklogBaseAlpha, 0, nullptr, 0},
    {"system menu", kTargetSystemMenu, SystemMenuOpenNow, F, T | F, F, T, SystemMenuKeyInput, SystemMenuMouse,
     SystemMenuClick, SystemMenuRight, nullptr, nullptr, nullptr, 0, SystemMenuFading, 0},
};
const int ScreenTableRows = int(sizeof ScreenTable / sizeof ScreenTable[0]);

const ScreenRow* FirstOpenScreen() {
  for (const ScreenRow& row : ScreenTable)
    if (row.isOpen()) return &row;
  return nullptr;
}

// Tests every row, not just the first open one, so a screen lying under another still counts.
bool ScreenKeepsClockUnderBox() {
  for (const ScreenRow& row : ScreenTable)
    if (row.keepsClockUnderBox && row.isOpen()) return true;
  return false;
}

const ScreenRow* ScreenRowOf(InputTarget target) {
  for (const ScreenRow& row : ScreenTable)
    if (row.target == target) return &row;
  return nullptr;
}

bool ScreenGateOpen(const ScreenRow& row, u8 gate) {
  if ((gate & kGateTransition) && TransitionRunning()) return false;
  // A row without a fading callback is never held back by this bit.
  if ((gate & kGateFade) && row.fading && row.fading()) return false;
  return true;
}
