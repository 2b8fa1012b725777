// The glossary screens. The keyword window lists the keywords of one of ten
// categories (the tips database's groups) in eleven scrolling rows: a
// keyword never met shows "?" for each byte of its name, one met but not yet
// read carries the "new" badge. The dictionary shows one page of a keyword's
// explanation, whose keyword links lead on to other keywords. Only one of the
// two is open at a time; their open flags sit in SystemUiFlags.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"
#include "screens/nav_grid.h"
#include "platform/graphics/system_pictures.h"

constexpr int kDictionaryTextBytes = 1024;  // page text and its per-byte arrays, NUL included
constexpr int kKeywordRows = 11;            // rows of the keyword list
constexpr int kKeywordCategories = 10;

// Keyword window items (its hit map's bytes and grid ids).
enum KeywordItem : i32 {
  kKeywordBack = 1,          // back to the game
  kKeywordTitle = 2,         // return to the title
  kKeywordQuit = 3,
  kKeywordScrollUp = 4,
  kKeywordScrollDown = 5,
  kKeywordCategoryFirst = 6,   // 6-15: categories 0-9
  kKeywordRowFirst = 16,       // 16-26: list rows 0-10
};
// Dictionary items.
enum DictionaryItem : i32 {
  kDictionaryBack = 1,
  kDictionaryTitle = 2,
  kDictionaryQuit = 3,
  kDictionaryList = 4,  // back to the keyword window
  kDictionaryPrevious = 5,
  kDictionaryNext = 6,
};

// Lifetime: zero at start; the pictures and buffers live from an open to its close.
struct KeywordWindowStateBlock {
  i32 category;    // the tips group 0-9 shown
  i32 firstEntry;  // index in the group's list of the top row
  i32 focusItem;
  NavCell focusCell;  // where the keys last put the focus
  MaskBuffer hitMap;       // "key_wi.msk": byte = item id
  AlignedBuffer textLayer; // coverage of the text slot, 1280x720
};
extern KeywordWindowStateBlock KeywordWindowState;

struct DictionaryStateBlock {
  u32 fromKeywordWindow;  // the page was opened from the keyword window's list
  i32 page;               // 0-based
  i32 pageCount;
  i32 focusItem;
  NavCell focusCell;
  i32 keywordId;
  i32 returnCategory;     // the keyword's group and position in it (-1 when unlisted)
  i32 returnEntry;
  u8 colour[kDictionaryTextBytes];  // colour index per page byte
  u16 link[kDictionaryTextBytes];   // keyword id per page byte, kNoLink none
  char text[kDictionaryTextBytes];  // the page's display text, Shift-JIS
  MaskBuffer hitMap;                // "key_di.msk"
  AlignedBuffer textLayer;
};
extern DictionaryStateBlock DictionaryState;

// ---- Page text ----
// In place: the full-width punctuation the page font draws badly becomes its
// half-width form, circled numbers become spacing, markup is kept whole. The
// result holds at most 1023 bytes.
void NormalizeDictionaryText(char* text);
// Fills DictionaryState's text, colour and link arrays from the normalised
// text: line breaks become "\n", "%C" sets the colour, "%TS"/"%TE" mark a
// keyword link (a keyword met here for the first time becomes met), every
// other token is dropped.
void ParseDictionaryMarkup(const char* text);

// ---- Keyword window ----
int OpenKeywordWindow(i32 category, i32 firstEntry);  // 1/0; a failed open leaves it closed
void CloseKeywordWindow();
void DrawKeywordWindow();
i32 KeywordWindowHitTest(i32 x, i32 y);  // the enabled item under the point, 0 for none
bool IsKeywordItemEnabled(i32 id);
i32 FocusKeywordFirst();
i32 MoveKeywordFocusUp();
i32 MoveKeywordFocusLeft();
i32 MoveKeywordFocusDown();
i32 MoveKeywordFocusRight();
void KeywordWindowKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void KeywordWindowMouseMove(i32 x, i32 y, i32 wheel);
void KeywordWindowClick(i32 x, i32 y);
// The right click: closed and back to the game.
void CloseKeywordWindowToGame();

// ---- Dictionary ----
// Opens the page of keywordId (any id: one no group lists shows an empty
// page). 1/0; a failed open leaves it closed and goes back to the game.
int OpenKeywordDictionary(i32 keywordId, int fromKeywordWindow);
void CloseKeywordDictionary();
void SelectDictionaryEntry(i32 keywordId, i32 page);
void DrawKeywordDictionary();
i32 DictionaryHitTest(i32 x, i32 y);
i32 FocusDictionaryFirst();
i32 MoveDictionaryFocusUp();
i32 MoveDictionaryFocusLeft();
i32 MoveDictionaryFocusDown();
i32 MoveDictionaryFocusRight();
void DictionaryKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void DictionaryMouseMove(i32 x, i32 y);
void DictionaryClick(i32 x, i32 y);
// The list button, the cancel key and the right click: the keyword window
// reopens on the keyword's category.
void CloseDictionaryToKeywordWindow();

// Both closed, nothing reopened (the title, shut-down).
void CloseKeywordWindowAndDictionary();
