// The keyword window: the list of one category's keywords.
#include "screens/keyword_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "screens/glossary_screen.h"
#include "state/keyword_flags.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/tips_file.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/transitions.h"

// category and firstEntry outlive a close; the dictionary uses them to bring the list back where
// it was.
KeywordWindowStateBlock KeywordWindowState;

namespace {

// Open and close must be given the same set, as the close frees what the open loaded.
constexpr GlossaryPictures kPictures{"key_w.zel", "key_w.msk", "key_wi.msk", kSlotKeywordText};

// Frames of "key_w.zel" (0-based).
constexpr int kFrameItemFirst = 1;       // items 1-3; focused 4-6
constexpr int kFrameScrollUp = 7;        // focused 9
constexpr int kFrameScrollDown = 8;      // focused 10
constexpr int kFrameRowHighlight = 11;   // rows 0-10 while focused: frame id - 5
constexpr int kFrameCategoryHighlight = 22;  // categories 0-9 while focused: frame 16 + id
constexpr int kFrameCategoryTab = 32;    // the current category's tab

// Row r is drawn at y = 48 + 42 * r, so the last row, 10, is at 468.
constexpr int kRowX = 140, kBadgeX = 108, kRowTop = 48, kRowPitch = 42;
constexpr Rect kBadgeRect{0, 18, 18, 33};  // in the "new" picture

// Column 0 holds the categories, column 1 the rows, column 2 the scroll buttons, with the three
// menu items along row 11. There is one category fewer than rows, so cell (10, 0) stays an empty
// gap.
constexpr NavGrid MakeGrid() {
  NavGrid g{};
  g.cells[0][0] = kKeywordCategoryFirst;
  g.cells[0][1] = kKeywordRowFirst;
  g.cells[0][2] = kKeywordScrollUp;
  for (int r = 1; r <= 9; ++r) {
    g.cells[r][0] = u8(kKeywordCategoryFirst + r);
    g.cells[r][1] = u8(kKeywordRowFirst + r);
  }
  g.cells[10][1] = kKeywordRowFirst + 10;
  g.cells[10][2] = kKeywordScrollDown;
  g.cells[11][0] = kKeywordBack;
  g.cells[11][1] = kKeywordTitle;
  g.cells[11][2] = kKeywordQuit;
  return g;
}
constexpr NavGrid kGrid = MakeGrid();

// Counts the category currently in the state, so category must be set before anything that relies
// on this.
i32 EntryCount() { return i32(TipGroupCount(TipsObject, KeywordWindowState.category)); }

bool Allows(i32 id) { return IsKeywordItemEnabled(id); }

void Redraw() {
  SystemUiFlags.MenuRedraw = 1;
  SystemUiFlags.MenuFullRedraw = 1;
}

// Only the sign of "by" counts: each call moves one entry. The last entry may become the top row,
// so 30 entries scroll as far as 29. At either end nothing changes and no redraw is asked for.
void Scroll(int by) {
  KeywordWindowStateBlock& w = KeywordWindowState;
  if (by < 0 && w.firstEntry > 0) --w.firstEntry;
  else if (by > 0 && w.firstEntry < EntryCount() - 1) ++w.firstEntry;
  else return;
  Redraw();
}

// The row's keyword id, -1 for a row past the list.
i32 RowKeyword(int row) {
  return TipId(TipsObject, KeywordWindowState.category, KeywordWindowState.firstEntry + row);
}

// An id outside the table reads as never met, so its row shows "?" and cannot be opened.
u8 FlagOf(i32 id) { return id >= 0 && id < kKeywordCount ? KeywordReadFlags[id] : 0; }

void DrawBadge(int row) {
  const MaskBuffer& m = NewBadgeMask;
  int w = 0, h = 0;
  // The blend reads the mask with the picture's width as pitch.
  if (!m.plane || !GetSlotSize(kSlotNewBadge, &w, &h) || u32(w) != m.width || u32(h) != m.height ||
      w < kBadgeRect.right || h < kBadgeRect.bottom)
    return;
  // The badge is an 18 x 15 piece of its picture; the checks above ensure that the piece lies
  // inside it.
  const BlitSize size{kBadgeRect.right - kBadgeRect.left, kBadgeRect.bottom - kBadgeRect.top};
  const Point over{kBadgeRect.left, kBadgeRect.top};
  const Point at{kBadgeX, kRowTop + kRowPitch * row};
  const int next = int(TransitionState.nextSlot);
  // The next slot and the same point are passed twice, so the badge is blended in place over what
  // that slot already holds.
  AlphaBlitBounded(&size, &over, next, next, kSlotNewBadge, &at, &at, 255, m.plane, size_t(m.width) * m.height,
                   kAlphaBlitMask);
}

void DrawRowTexts() {
  KeywordWindowStateBlock& w = KeywordWindowState;
  // Rows from the last scroll position or category would otherwise remain under the new names.
  ClearGlossaryText(kSlotKeywordText, &w.textLayer);
  for (int row = 0; row < kKeywordRows; ++row) {
    const i32 id = RowKeyword(row);
    // Rows follow the list in order, so the first one past its end finishes the loop.
    if (id < 0) break;
    const int item = w.firstEntry + row;
    const char* name = GetTipString(TipsObject, w.category, item, -1);
    char text[kDictionaryTextBytes] = {};
    if (name) strncpy(text, name, sizeof text - 1);
    // Done before the masking below, so the number of "?" matches the name as it would be
    // displayed.
    NormalizeDictionaryText(text);
    // A keyword never met keeps its secret: one "?" a byte.
    if (FlagOf(id) == 0) memset(text, '?', strlen(text));
    DrawGlossaryText(kSlotKeywordText, &w.textLayer, kRowX, kRowTop + kRowPitch * row, text);
  }
}

void Act(i32 item) {
  KeywordWindowStateBlock& w = KeywordWindowState;
  // A key may still hold the focus on an item that has since gone away.
  if (!IsKeywordItemEnabled(item)) return;
  // Played before the item is looked at, so choosing a row never met still sounds although nothing
  // opens.
  if (w.focusItem != 0) PlaySystemSound(kSoundDecide);
  if (item == kKeywordBack) {
    CloseKeywordWindowToGame();
  } else if (item == kKeywordTitle) {
    AskGlossaryQuestion(kYesNoTitle);
  } else if (item == kKeywordQuit) {
    AskGlossaryQuestion(kYesNoQuit);
  } else if (item == kKeywordScrollUp) {
    Scroll(-1);
  } else if (item == kKeywordScrollDown) {
    Scroll(1);
  } else if (item >= kKeywordCategoryFirst && item < kKeywordCategoryFirst + kKeywordCategories) {
    // The focus stays on this category, which is now the current one and so disabled; a second
    // decide stops at the check above.
    w.category = item - kKeywordCategoryFirst;
    w.firstEntry = 0;
    Redraw();
  } else if (item >= kKeywordRowFirst && item < kKeywordRowFirst + kKeywordRows) {
    // The id is fetched while the list state still describes the clicked row.
    const i32 id = RowKeyword(item - kKeywordRowFirst);
    if (id < 0 || FlagOf(id) == 0) return;
    CloseKeywordWindow();
    // The 1 tells the dictionary to return to this scroll position instead of putting the keyword
    // on top.
    OpenKeywordDictionary(id, 1);
  }
}

}  // namespace

int OpenKeywordWindow(i32 category, i32 firstEntry) {
  CloseKeywordWindow();
  KeywordWindowStateBlock& w = KeywordWindowState;
  // The category and position come from the dictionary's keyword or from the
  // window's last look; both are kept inside the database's lists.
  w.category = category >= 0 && category < kKeywordCategories ? category : 0;
  // Needs the category set just above. The inner max keeps the upper bound at 0 for an empty
  // category, since clamp requires low <= high. With 12 entries, a request for 20 becomes 11.
  w.firstEntry = std::clamp(firstEntry, 0, std::max(EntryCount() - 1, 0));
  w.focusItem = 0;
  return OpenGlossaryScreen(kPictures, &w.hitMap, &w.textLayer, &KeywordWindowOpen, DrawKeywordWindow);
}

// Frees the pictures and buffers but leaves the list position alone. Does nothing when already
// closed.
void CloseKeywordWindow() {
  if (!KeywordWindowOpen) return;
  KeywordWindowOpen = 0;
  FreeGlossaryPictures(kPictures, &KeywordWindowState.hitMap, &KeywordWindowState.textLayer);
}

void CloseKeywordWindowToGame() {
  CloseKeywordWindow();
  LeaveGlossaryToGame();
}

// Shared by the mouse hit test, the grid moves and Act. Scroll buttons need somewhere to go, a
// category must differ from the current one, and a row must hold an entry. Other ids pass, 0
// included, so callers test for 0 themselves.
bool IsKeywordItemEnabled(i32 id) {
  const KeywordWindowStateBlock& w = KeywordWindowState;
  if (id == kKeywordScrollUp) return w.firstEntry > 0;
  if (id == kKeywordScrollDown) return w.firstEntry < EntryCount() - 1;
  if (id >= kKeywordCategoryFirst && id < kKeywordCategoryFirst + kKeywordCategories)
    return id - kKeywordCategoryFirst != w.category;
  if (id >= kKeywordRowFirst && id < kKeywordRowFirst + kKeywordRows)
    return w.firstEntry + (id - kKeywordRowFirst) < EntryCount();
  return true;
}

i32 KeywordWindowHitTest(i32 x, i32 y) {
  const i32 hit = GlossaryHitByte(KeywordWindowState.hitMap, x, y);
  return hit != 0 && IsKeywordItemEnabled(hit) ? hit : 0;
}

void DrawKeywordWindow() {
  KeywordWindowStateBlock& w = KeywordWindowState;
  const i32 focus = w.focusItem;
  // At most seven are used: three menu items, two scroll buttons, one highlight and the category
  // tab.
  int frames[8];
  int n = 0;
  for (int item = kKeywordBack; item <= kKeywordQuit; ++item)
    frames[n++] = kFrameItemFirst + (item - 1) + (focus == item ? 3 : 0);
  frames[n++] = focus == kKeywordScrollUp ? kFrameScrollUp + 2 : kFrameScrollUp;
  frames[n++] = focus == kKeywordScrollDown ? kFrameScrollDown + 2 : kFrameScrollDown;
  if (focus >= kKeywordCategoryFirst && focus < kKeywordCategoryFirst + kKeywordCategories)
    frames[n++] = kFrameCategoryHighlight + (focus - kKeywordCategoryFirst);
  else if (focus >= kKeywordRowFirst && focus < kKeywordRowFirst + kKeywordRows)
    frames[n++] = kFrameRowHighlight + (focus - kKeywordRowFirst);
  // Added whatever the focus is; category 3 gives frame 35.
  frames[n++] = kFrameCategoryTab + w.category;
  BlitGlossaryFrames(frames, n);
  // Badges are not part of the text layer, so they are drawn again on every call, after the
  // frames.
  for (int row = 0; row < kKeywordRows; ++row) {
    const i32 id = RowKeyword(row);
    if (id < 0) break;
    // 1 is met but unread; 0 shows as "?" and 2 has been read, and neither gets a badge.
    if (FlagOf(id) == 1) DrawBadge(row);
  }
  // Scrolling or a new category sets this flag; a focus change does not, and reuses the rendered
  // names.
  if (SystemUiFlags.MenuFullRedraw) {
    DrawRowTexts();
    SystemUiFlags.MenuFullRedraw = 0;
  }
  PutGlossaryText(kSlotKeywordText, &w.textLayer);
}

// Like the moves below, returns the item and updates focusCell without touching focusItem.
i32 FocusKeywordFirst() { return NavGridFirst(&kGrid, &KeywordWindowState.focusCell, Allows); }
i32 MoveKeywordFocusUp() {
  return NavGridUp(&kGrid, &KeywordWindowState.focusCell, KeywordWindowState.focusItem, Allows, Allows);
}
i32 MoveKeywordFocusLeft() {
  return NavGridLeft(&kGrid, &KeywordWindowState.focusCell, KeywordWindowState.focusItem, Allows);
}
i32 MoveKeywordFocusDown() {
  return NavGridDown(&kGrid, &KeywordWindowState.focusCell, KeywordWindowState.focusItem, Allows);
}
i32 MoveKeywordFocusRight() {
  return NavGridRight(&kGrid, &KeywordWindowState.focusCell, KeywordWindowState.focusItem, Allows);
}

void KeywordWindowKeyInput(const InputRecord* keyboard, const InputRecord* pad) {
  const GlossaryKeys k = ReadGlossaryKeys(keyboard, pad);
  MoveGlossaryFocus(kGrid, &KeywordWindowState.focusItem, &KeywordWindowState.focusCell, Allows, k.directions);
  // Decide with nothing focused falls through, so cancel is still checked in the same call.
  if (k.decide && KeywordWindowState.focusItem != 0) {
    Act(KeywordWindowState.focusItem);
  } else if (k.cancel) {
    PlaySystemSound(kSoundCancel);
    CloseKeywordWindowToGame();
  }
}

void KeywordWindowMouseMove(i32 x, i32 y, i32 wheel) {
  const i32 hit = KeywordWindowHitTest(x, y);
  // Compared with the stored focus so that resting on one item neither redraws nor repeats the
  // sound.
  if (hit != KeywordWindowState.focusItem) {
    KeywordWindowState.focusItem = hit;
    SystemUiFlags.MenuRedraw = 1;
    if (hit != 0) PlaySystemSound(kSoundCursor);
  }
  // One entry per call however far the wheel turned. The focus was settled before this scroll, so
  // it may rest on an item the scroll disables until the next input; Act checks again for that
  // reason.
  if (wheel > 0) Scroll(-1);
  else if (wheel < 0) Scroll(1);
}

void KeywordWindowClick(i32 x, i32 y) {
  const i32 hit = KeywordWindowHitTest(x, y);
  if (hit != 0) Act(hit);
}
