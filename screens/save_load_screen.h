// The save and load screen: ten pages of ten entries (pages 0-8 the user
// slots 1-90, page 9 the auto and quick rings, newest first), each with its
// thumbnail, file date and a two-line summary. One screen serves both modes;
// the mode picks the picture set, the button that switches to the other mode
// and what a click on an entry does.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"
#include "screens/nav_grid.h"
#include "screens/save_blocks.h"
#include "screens/save_format.h"
#include "screens/save_summary.h"

constexpr int kSaveLoadEntries = 10;
constexpr int kSaveLoadPages = 10;
constexpr int kSaveLoadRingPage = 9;
constexpr i32 kNoQuickSave = 999;  // quickList value where the ring holds none

// Item ids: the hit map's bytes and the focus grid's cells.
enum SaveLoadItem : i32 {
  kItemFirstEntry = 1,   // 1-10: entry i is item i + 1
  kItemFirstTab = 11,    // 11-20: page p's tab is item 11 + p
  kItemSettings1 = 21,
  kItemSettings2 = 22,
  kItemToSave = 23,      // load screen only
  kItemToLoad = 24,      // save screen only
  kItemShortcut = 25,
  kItemBack = 26,
  kItemTitle = 27,
  kItemQuit = 28,
};

// Lifetime: zeroed by the game start-up, kept for the whole run; the page and
// the focus survive from one opening to the next.
struct SaveLoadScreenStateBlock {
  i32 newestSlot;  // newest user or quick save (1-105), -1 none: its entry wears the badge
  i32 page;        // 0-9
  i32 focusItem;   // item under the mouse or the key focus, 0 none
  i32 mode;        // 0 save, 1 load
  u32 SaveLoadActive;
  MaskBuffer hitMap;        // the mode's 8-bit item map, read with its own size
  u8* coverageRaw;          // the text layer's 8-bit coverage (1280x720), 8-byte aligned in coverage;
                            // made at the first opening, kept until ReleaseSaveLoadScreen
  u8* coverage;
  NavCell focusCell;        // the grid cell of the key focus
  i32 autoList[5];          // page 9 entries 0-4: auto slots newest first, 0 none
  i32 quickList[5];         // page 9 entries 5-9: quick slots newest first, 999 none
  SlotSummary summaries[kSaveLoadEntries];
  u32 entryState[kSaveLoadEntries];      // SaveEntryState of each entry
  u32 entryThumbnail[kSaveLoadEntries];  // the entry's thumbnail planes below hold its picture
  u8 thumbnails[kSaveLoadEntries][kThumbnailPixelBytes];  // kept to draw again after a display rebuild
  char chapterTitles[kSaveLoadEntries][kSaveChapterTitleBytes + 1];  // of saves made from the screen
};
extern SaveLoadScreenStateBlock SaveLoadScreenState;

int OpenSaveLoad(int mode, int resetFocus);  // 1 opened, 0 failed (nothing changed)
void SetSaveLoadStartPage(int page);         // the page the screen opens on (0-9)
void SetSaveLoadPage(int page, int fromKeys);
void SaveLoadKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void SaveLoadMouseMove(i32 x, i32 y);
void SaveLoadClick(i32 x, i32 y);
// Closes; fadeMs 0 resumes the game clock at once, otherwise the caller
// follows with ReturnToGame.
void CloseSaveLoad(u32 fadeMs);
void OpenSaveScreenFromGame(int resetFocus);
void OpenLoadScreenFromGame(int resetFocus);
// Draws the page into the next capture slot.
void DrawSaveLoadPage();
// The save screen's page x 10 + focused entry (the slot an overwrite
// writes), and the focused entry (0-9) in *entry.
i32 SaveLoadFocusedSlot(i32* entry);
// The entry's thumbnail read again from its save file into its slot.
void ReloadSaveThumbnail(int slot, int entry);
// The screen's pictures and buffers released (no transition).
void FreeSaveLoad();
// As FreeSaveLoad, and the text coverage the screen keeps from one opening to
// the next: before its record is cleared.
void ReleaseSaveLoadScreen();
// After a save into user slot 1-90: the focused entry takes the chapter
// title, the slot's entry reads its summary anew and the newest badge moves.
void NoteUserSlotSaved(int slot);

// The screen was opened by the script from the title menu: there is no game
// to go back to and nothing to save.
bool AtTitleByScript();

// Item under a game point, 0 for none or for an item that cannot be chosen now.
i32 SaveLoadHitTest(i32 x, i32 y);
// Key focus moves; each returns the item that should become the focus.
i32 FocusSaveLoadFirst();
i32 MoveSaveLoadFocusUp();
i32 MoveSaveLoadFocusDown();
i32 MoveSaveLoadFocusLeft();
i32 MoveSaveLoadFocusRight();
// Carries out an item as a click (fromKeys 0) or the decide key (1) does.
void DecideSaveLoadItem(i32 item, int fromKeys);
// The mode's focus grid.
const NavGrid* SaveLoadNavGrid(int mode);
// Page 9's lists from the newest auto and quick slots (-1 none).
void FillRingLists(i32 newestAuto, i32 newestQuick, i32 autoList[5], i32 quickList[5]);
// The save file of an entry of the current page ("" when the entry names no slot).
std::string SaveLoadEntryPath(int entry);
