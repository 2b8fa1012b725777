// The dictionary: one page of a keyword's explanation, with links to others.
#include <cstdio>
#include <cstring>

#include "message/markup.h"
#include "message/message_draw.h"
#include "state/message_state.h"
#include "platform/graphics/slot_table.h"
#include "screens/glossary_screen.h"
#include "state/keyword_flags.h"
#include "screens/keyword_window.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/tips_file.h"
#include "screens/yes_no_dialog.h"

// Page state shared by loading, drawing, input and closing. LoadPage sets it for one page; the hit
// map and text layer are set up and freed by the open and close calls instead.
DictionaryStateBlock DictionaryState;

namespace {

constexpr GlossaryPictures kPictures{"key_d.zel", "key_d.msk", "key_di.msk", kSlotDictionaryText};

// Frames of "key_d.zel" (0-based): items 1-4 at 1-4 (focused 5-8), the page
// buttons at 9 and 10 (focused 11 and 12).
constexpr int kFrameItemFirst = 1;
constexpr int kFramePageFirst = 9;

constexpr int kNameX = 82, kHeadY = 50, kPageNumberRight = 700;
// Line tops run 138, 168 and so on to 438, eleven lines, since the bottom bound is exclusive. 52
// bytes hold 26 two-byte characters.
constexpr int kTextX = 52, kTextTop = 138, kTextBottom = 468, kLinePitch = 30, kLineBytes = 52;
constexpr int kCellWidth = 12, kCellHeight = 24;

// Row 0 has the page buttons at its two ends, row 1 the four menu items. Cells left at 0 are gaps
// that the grid search skips.
constexpr NavGrid MakeGrid() {
  NavGrid g{};
  g.cells[0][0] = kDictionaryPrevious;
  g.cells[0][3] = kDictionaryNext;
  g.cells[1][0] = kDictionaryList;
  g.cells[1][1] = kDictionaryBack;
  g.cells[1][2] = kDictionaryTitle;
  g.cells[1][3] = kDictionaryQuit;
  return g;
}
constexpr NavGrid kGrid = MakeGrid();

bool OnFirstPage() { return DictionaryState.page <= 0; }
// A keyword without pages has no page after this one either.
bool OnLastPage() { return DictionaryState.page >= DictionaryState.pageCount - 1; }

// The one rule for mouse, keys and Act: 0 means no item, and a page button counts only while there
// is a page on that side.
bool Allows(i32 id) {
  if (id == kDictionaryPrevious) return !OnFirstPage();
  if (id == kDictionaryNext) return !OnLastPage();
  return id != 0;
}

// Steps 1-3 of showing a page: the keyword read, its place in the database
// and the page's text.
void LoadPage(i32 keywordId, i32 page) {
  DictionaryStateBlock& d = DictionaryState;
  d.keywordId = keywordId;
  // 2 marks the keyword as read, which ends its "new" badge in the keyword window. An id outside
  // the table is still shown, but has no flag to set.
  if (keywordId >= 0 && keywordId < kKeywordCount) KeywordReadFlags[keywordId] = 2;
  d.focusItem = 0;
  d.page = page;
  // Must come before any GetTipString call, which looks the text up by the category and entry
  // written here.
  FindTip(TipsObject, keywordId, &d.returnCategory, &d.returnEntry);
  d.pageCount = i32(TipPageCount(TipsObject, keywordId));
  char text[kDictionaryTextBytes] = {};
  const char* source = GetTipString(TipsObject, d.returnCategory, d.returnEntry, page);
  // A missing page leaves the buffer empty. The last byte is never written, so a longer text is
  // cut at 1023 bytes and still terminated.
  if (source) strncpy(text, source, sizeof text - 1);
  NormalizeDictionaryText(text);
  ParseDictionaryMarkup(text);
}

void DrawPageTexts() {
  DictionaryStateBlock& d = DictionaryState;
  // The layer still holds the page drawn before, and the new text would land on top of it.
  ClearGlossaryText(kSlotDictionaryText, &d.textLayer);
  char line[kDictionaryTextBytes] = {};
  // Page -1 asks for the keyword's name instead of a page of its explanation.
  const char* name = GetTipString(TipsObject, d.returnCategory, d.returnEntry, -1);
  if (name) strncpy(line, name, sizeof line - 1);
  NormalizeDictionaryText(line);
  DrawGlossaryText(kSlotDictionaryText, &d.textLayer, kNameX, kHeadY, line);
  snprintf(line, sizeof line, "%d/%d", d.page + 1, d.pageCount);
  // Right-aligned by byte count: "2/10" is 4 bytes, 48 pixels wide, so it starts at x = 652.
  DrawGlossaryText(kSlotDictionaryText, &d.textLayer, kPageNumberRight - kCellWidth * int(strlen(line)), kHeadY,
                   line);
  // The rectangles belong to the old page's lines and must go before the new lines are drawn.
  ClearLinkRects();
  // Lines run to the next "\n"; a longer one is cut on a character boundary
  // and goes on in the next line.
  const char* t = d.text;
  // Capped at 1023, so looking one byte ahead at t[e + 1] stays inside the array.
  const size_t len = strnlen(t, kDictionaryTextBytes - 1);
  size_t s = 0;
  for (int y = kTextTop; y < kTextBottom && s < len; y += kLinePitch) {
    size_t e = s;
    bool cut = false;
    // The break is a backslash followed by the letter n, not a newline byte. Stepping by whole
    // characters matters because the second byte of a Shift-JIS character can equal a backslash.
    while (e < len && !(t[e] == '\\' && t[e + 1] == 'n')) {
      const size_t cl = size_t(MessageCharLen(t + e));
      // With 51 bytes taken, a two-byte character would make 53, so the line ends at 51 and that
      // character opens the next one.
      if (e - s + cl > size_t(kLineBytes)) {
        cut = true;
        break;
      }
      e += cl;
    }
    memcpy(line, t + s, e - s);
    line[e - s] = 0;
    // The link and colour arrays run parallel to the page text byte for byte, so they are offset
    // by the same line start.
    DrawTextWithLinks(line, d.link + s, kSlotDictionaryText, kTextX, y, 15, kCellWidth, kCellHeight,
                      d.textLayer.data, d.colour + s, 0, 0);
    // A cut line resumes at the character that did not fit; a real break is stepped over by its
    // two bytes. Two breaks in a row therefore leave one blank line.
    s = cut || e >= len ? e : e + 2;
  }
}

void Act(i32 item) {
  DictionaryStateBlock& d = DictionaryState;
  if (!Allows(item)) return;
  // A click can arrive with no item focused, and then makes no sound.
  if (d.focusItem != 0) PlaySystemSound(kSoundDecide);
  switch (item) {
    case kDictionaryBack:
      CloseKeywordDictionary();
      LeaveGlossaryToGame();
      break;
    case kDictionaryTitle: AskGlossaryQuestion(kYesNoTitle); break;
    case kDictionaryQuit: AskGlossaryQuestion(kYesNoQuit); break;
    case kDictionaryList: CloseDictionaryToKeywordWindow(); break;
    // Allows has already refused this on the first page, so the page number cannot drop below 0
    // here.
    case kDictionaryPrevious: SelectDictionaryEntry(d.keywordId, d.page - 1); break;
    case kDictionaryNext: SelectDictionaryEntry(d.keywordId, d.page + 1); break;
    default: break;
  }
}

}  // namespace

int OpenKeywordDictionary(i32 keywordId, int fromKeywordWindow) {
  CloseKeywordDictionary();
  DictionaryState.fromKeywordWindow = fromKeywordWindow ? 1 : 0;
  // The page is loaded before the screen opens, so the draw function handed over below has its
  // state ready. The keyword counts as read even if the open then fails.
  LoadPage(keywordId, 0);
  DictionaryStateBlock& d = DictionaryState;
  return OpenGlossaryScreen(kPictures, &d.hitMap, &d.textLayer, &DictionaryOpen, DrawKeywordDictionary);
}

void CloseKeywordDictionary() {
  // Makes a second close harmless, which lets OpenKeywordDictionary call this unconditionally.
  if (!DictionaryOpen) return;
  ClearLinkRects();
  DictionaryOpen = 0;
  FreeGlossaryPictures(kPictures, &DictionaryState.hitMap, &DictionaryState.textLayer);
}

// Changes page or keyword inside the open screen: the pictures stay loaded, and the full redraw
// flag makes the next draw render the texts again.
void SelectDictionaryEntry(i32 keywordId, i32 page) {
  LoadPage(keywordId, page);
  SystemUiFlags.MenuRedraw = 1;
  SystemUiFlags.MenuFullRedraw = 1;
}

void DrawKeywordDictionary() {
  DictionaryStateBlock& d = DictionaryState;
  const i32 focus = d.focusItem;
  // Four menu items and two page buttons. With the title focused its frame is 1 + 1 + 4 = 6; a
  // focused "previous" gives 9 + 0 + 2 = 11.
  int frames[6];
  int n = 0;
  for (int item = kDictionaryBack; item <= kDictionaryList; ++item)
    frames[n++] = kFrameItemFirst + (item - 1) + (focus == item ? 4 : 0);
  for (int item = kDictionaryPrevious; item <= kDictionaryNext; ++item)
    frames[n++] = kFramePageFirst + (item - kDictionaryPrevious) + (focus == item ? 2 : 0);
  BlitGlossaryFrames(frames, n);
  // Texts are rendered only when the page changed. A mere focus change puts the existing layer
  // over the fresh frames.
  if (SystemUiFlags.MenuFullRedraw) {
    DrawPageTexts();
    SystemUiFlags.MenuFullRedraw = 0;
  }
  PutGlossaryText(kSlotDictionaryText, &d.textLayer);
}

i32 DictionaryHitTest(i32 x, i32 y) {
  const i32 hit = GlossaryHitByte(DictionaryState.hitMap, x, y);
  return Allows(hit) ? hit : 0;
}

// This and the four moves below update focusCell and return the item, but leave focusItem for the
// caller to store.
i32 FocusDictionaryFirst() { return NavGridFirst(&kGrid, &DictionaryState.focusCell, Allows); }
i32 MoveDictionaryFocusUp() {
  return NavGridUp(&kGrid, &DictionaryState.focusCell, DictionaryState.focusItem, Allows, Allows);
}
i32 MoveDictionaryFocusLeft() {
  return NavGridLeft(&kGrid, &DictionaryState.focusCell, DictionaryState.focusItem, Allows);
}
i32 MoveDictionaryFocusDown() {
  return NavGridDown(&kGrid, &DictionaryState.focusCell, DictionaryState.focusItem, Allows);
}
i32 MoveDictionaryFocusRight() {
  return NavGridRight(&kGrid, &DictionaryState.focusCell, DictionaryState.focusItem, Allows);
}

void DictionaryKeyInput(const InputRecord* keyboard, const InputRecord* pad) {
  DictionaryStateBlock& d = DictionaryState;
  const GlossaryKeys k = ReadGlossaryKeys(keyboard, pad);
  // The focus moves before decide is looked at, so both in one call act on the newly focused item.
  MoveGlossaryFocus(kGrid, &d.focusItem, &d.focusCell, Allows, k.directions);
  if (k.decide && d.focusItem != 0) {
    Act(d.focusItem);
  } else if (k.cancel) {
    PlaySystemSound(kSoundCancel);
    CloseDictionaryToKeywordWindow();
  }
}

void DictionaryMouseMove(i32 x, i32 y) {
  const i32 hit = DictionaryHitTest(x, y);
  // Redraw and sound happen once per change of item, not on every mouse move. Leaving all items
  // stores 0, which removes the highlight.
  if (hit == DictionaryState.focusItem) return;
  DictionaryState.focusItem = hit;
  SystemUiFlags.MenuRedraw = 1;
  if (hit != 0) PlaySystemSound(kSoundCursor);
}

void DictionaryClick(i32 x, i32 y) {
  const i32 link = LinkHitTest(x, y);
  // Links are tried before the buttons. Keyword id 0 is valid, so only a negative result means no
  // link.
  if (link >= 0) {
    if (DictionaryState.focusItem != 0) PlaySystemSound(kSoundDecide);
    // The reader has left the keyword picked in the list, so closing must return to the new
    // keyword's own place and not to the old scroll position.
    DictionaryState.fromKeywordWindow = 0;
    SelectDictionaryEntry(link, 0);
    return;
  }
  const i32 hit = DictionaryHitTest(x, y);
  if (hit != 0) Act(hit);
}

void CloseDictionaryToKeywordWindow() {
  const DictionaryStateBlock& d = DictionaryState;
  // If the list was scrolled to entry 7 and entry 9 was opened, the list comes back with 7 on top.
  // After following a link, the linked keyword's own entry is on top.
  i32 category = d.returnCategory, entry = d.fromKeywordWindow ? KeywordWindowState.firstEntry : d.returnEntry;
  // A keyword no group lists has no place in the list: the window opens
  // where the player last left it.
  if (category < 0) {
    category = KeywordWindowState.category;
    entry = KeywordWindowState.firstEntry;
  }
  CloseKeywordDictionary();
  OpenKeywordWindow(category, entry);
}

void CloseKeywordWindowAndDictionary() {
  CloseKeywordWindow();
  CloseKeywordDictionary();
}
