#include "screens/keyword_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input/input_dispatch.h"
#include "screens/input_routing.h"
#include "state/keyword_flags.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/screen_framework.h"
#include "screens/tips_file.h"

namespace {

// Category 0 lists keywords 10, 11 and 12; category 4 lists 20 (three pages)
// and 21 (one page, linking 22). Keyword 30 is in no list.
class Glossary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<TipsKeyword> k = {{10, "ten", {"p"}},     {11, "eleven", {"p"}},
                                  {12, "twelve", {"p"}},  {20, "twenty", {"one", "two", "three"}},
                                  {21, "21", {"see %TS022x%TE"}}, {22, "22", {"p"}}};
    std::vector<u32> groups[kTipGroups];
    groups[0] = {10, 11, 12};
    groups[4] = {20, 21};
    groups[5] = {22};
    std::vector<u8> file;
    std::string error;
    ASSERT_TRUE(BuildTips(k, groups, &file, &error)) << error;
    ASSERT_EQ(ParseTips(file.data(), file.size(), &tips_, &error), 1) << error;
    TipsObject = &tips_;
    memset(KeywordReadFlags, 0, sizeof KeywordReadFlags);
    KeywordWindowState = {};
    DictionaryState = {};
  }
  void TearDown() override {
    TipsObject = nullptr;
    free(hit_.raw);
    MenuFrames.count = 0;
    KeywordWindowState.hitMap = {};
    DictionaryState.hitMap = {};
  }
  // A hit map of the screen's size whose bytes are item ids: item k fills
  // column k (so x = id hits id).
  MaskBuffer& HitMap() {
    if (!hit_.raw) {
      hit_.raw = static_cast<u8*>(calloc(1280 * 720, 1));
      hit_.plane = hit_.raw;
      hit_.width = 1280;
      hit_.height = 720;
      for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 64; ++x) hit_.plane[y * 1280 + x] = u8(x);
      MenuFrames.count = 1;
      MenuFrames.records[0] = ZelFrameRecord{1280, 720, 0, 0, 0, 0};
    }
    return hit_;
  }
  TipsFile tips_;
  MaskBuffer hit_{};
};

// Scrolling, categories and rows are enabled by the list's length and the
// shown category: a category of three shows three rows.
TEST_F(Glossary, KeywordItemsFollowTheList) {
  struct Case {
    i32 category, firstEntry, item;
    bool enabled;
  };
  const Case cases[] = {
      {0, 0, kKeywordScrollUp, false},       {0, 1, kKeywordScrollUp, true},
      {0, 0, kKeywordScrollDown, true},      {0, 1, kKeywordScrollDown, true},
      {0, 2, kKeywordScrollDown, false},     {0, 0, kKeywordCategoryFirst, false},
      {0, 0, kKeywordCategoryFirst + 4, true}, {4, 0, kKeywordCategoryFirst + 4, false},
      {0, 0, kKeywordRowFirst + 2, true},    {0, 0, kKeywordRowFirst + 3, false},
      {0, 1, kKeywordRowFirst + 2, false},   {0, 0, kKeywordRowFirst + 10, false},
      {7, 0, kKeywordScrollDown, false},     {7, 0, kKeywordRowFirst, false},
      {7, 0, kKeywordBack, true},            {7, 0, kKeywordQuit, true},
  };
  for (const Case& c : cases) {
    KeywordWindowState.category = c.category;
    KeywordWindowState.firstEntry = c.firstEntry;
    EXPECT_EQ(IsKeywordItemEnabled(c.item), c.enabled)
        << "category " << c.category << " first " << c.firstEntry << " item " << c.item;
  }
  // The hit test gives only enabled items, and nothing off the map.
  KeywordWindowState.hitMap = HitMap();
  KeywordWindowState.category = 0;
  KeywordWindowState.firstEntry = 0;
  EXPECT_EQ(KeywordWindowHitTest(kKeywordRowFirst + 2, 10), kKeywordRowFirst + 2);
  EXPECT_EQ(KeywordWindowHitTest(kKeywordRowFirst + 3, 10), 0);
  EXPECT_EQ(KeywordWindowHitTest(kKeywordCategoryFirst, 10), 0);
  EXPECT_EQ(KeywordWindowHitTest(kKeywordBack, 719), kKeywordBack);
  EXPECT_EQ(KeywordWindowHitTest(kKeywordBack, 720), 0);
  EXPECT_EQ(KeywordWindowHitTest(-1, 10), 0);
}

// The grid moves skip what is disabled: in a category of three the rows
// below the third are passed over.
TEST_F(Glossary, KeywordFocusMovesOverTheGrid) {
  KeywordWindowState.category = 0;
  KeywordWindowStateBlock& w = KeywordWindowState;
  struct Focus {
    i32 item, column, row;
  };
  struct Case {
    const char* what;
    Focus from;
    i32 (*move)();
    i32 to;
    i32 row, column;
  };
  const Case cases[] = {
      {"first: row 0 skips the shown category", {0, 0, 0}, FocusKeywordFirst, kKeywordRowFirst, 0, 1},
      {"down from the third row skips the empty rows", {kKeywordRowFirst + 2, 1, 2}, MoveKeywordFocusDown,
       kKeywordTitle, 11, 1},
      {"right from a category to its row", {kKeywordCategoryFirst + 2, 0, 2}, MoveKeywordFocusRight,
       kKeywordRowFirst + 2, 2, 1},
      {"left from a row to its category", {kKeywordRowFirst + 1, 1, 1}, MoveKeywordFocusLeft,
       kKeywordCategoryFirst + 1, 1, 0},
      {"up from the buttons finds scroll down", {kKeywordQuit, 2, 11}, MoveKeywordFocusUp, kKeywordScrollDown,
       10, 2},
      {"up on row 0 stays", {kKeywordRowFirst, 1, 0}, MoveKeywordFocusUp, kKeywordRowFirst, 0, 1},
      {"no focus: up gives the first", {0, 2, 11}, MoveKeywordFocusUp, kKeywordRowFirst, 0, 1},
      {"down on the last row stays", {kKeywordBack, 0, 11}, MoveKeywordFocusDown, kKeywordBack, 11, 0},
  };
  for (const Case& c : cases) {
    w.focusItem = c.from.item;
    w.focusCell = NavCell{c.from.column, c.from.row};
    EXPECT_EQ(c.move(), c.to) << c.what;
    EXPECT_EQ(w.focusCell.row, c.row) << c.what;
    EXPECT_EQ(w.focusCell.column, c.column) << c.what;
  }
}

// Opening a page reads its keyword (flag 2), a link on it makes another met
// (flag 1); the page count, the place in the list and the text come from the
// database; a keyword in no list shows an empty page and sets nothing.
TEST_F(Glossary, APageReadsItsKeywordAndMeetsItsLinks) {
  SelectDictionaryEntry(21, 0);
  EXPECT_EQ(KeywordReadFlags[21], 2);
  EXPECT_EQ(KeywordReadFlags[22], 1);
  EXPECT_EQ(DictionaryState.pageCount, 1);
  EXPECT_EQ(DictionaryState.returnCategory, 4);
  EXPECT_EQ(DictionaryState.returnEntry, 1);
  EXPECT_STREQ(DictionaryState.text, "see x");
  EXPECT_EQ(DictionaryState.link[4], 22);

  SelectDictionaryEntry(20, 2);
  EXPECT_STREQ(DictionaryState.text, "three");
  EXPECT_EQ(DictionaryState.pageCount, 3);

  u8 before[kKeywordCount];
  memcpy(before, KeywordReadFlags, sizeof before);
  for (i32 id : {30, 257, 999, -1}) {
    SelectDictionaryEntry(id, 0);
    EXPECT_EQ(memcmp(before, KeywordReadFlags, sizeof before) == 0, id >= kKeywordCount || id < 0) << id;
    EXPECT_EQ(DictionaryState.pageCount, 0) << id;
    EXPECT_EQ(DictionaryState.returnCategory, -1) << id;
    EXPECT_STREQ(DictionaryState.text, "") << id;
    KeywordReadFlags[30] = 0;
  }
}

// The page buttons are hit only where there is a page to go to: a keyword
// with one page (or none) hits neither.
TEST_F(Glossary, PageButtonsFollowThePage) {
  DictionaryState.hitMap = HitMap();
  struct Case {
    i32 keyword, page;
    i32 previous, next;
  };
  const Case cases[] = {
      {20, 0, 0, kDictionaryNext},
      {20, 1, kDictionaryPrevious, kDictionaryNext},
      {20, 2, kDictionaryPrevious, 0},
      {21, 0, 0, 0},
      {30, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SelectDictionaryEntry(c.keyword, c.page);
    EXPECT_EQ(DictionaryHitTest(kDictionaryPrevious, 5), c.previous) << c.keyword << "/" << c.page;
    EXPECT_EQ(DictionaryHitTest(kDictionaryNext, 5), c.next) << c.keyword << "/" << c.page;
    EXPECT_EQ(DictionaryHitTest(kDictionaryList, 5), kDictionaryList);
  }
  SelectDictionaryEntry(20, 0);
  DictionaryState.focusItem = kDictionaryList;
  DictionaryState.focusCell = NavCell{0, 1};
  EXPECT_EQ(MoveDictionaryFocusUp(), kDictionaryNext) << "previous is skipped on the first page";
}

// Keys: a direction (Page Down as Right) moves the focus with the cursor
// sound; decide carries the focused item out with the decide sound.
TEST_F(Glossary, KeysMoveTheFocusAndDecide) {
  MouseActive = 0;
  memset(KeyHoldTable, 0, sizeof KeyHoldTable);
  KeywordWindowState.category = 0;
  KeywordWindowState.focusItem = kKeywordQuit;
  KeywordWindowState.focusCell = NavCell{2, 11};
  InputRecord pad{};
  struct Step {
    u32 held, pressed;
    i32 focus, firstEntry;
    SystemSound sound;
  };
  const Step steps[] = {
      {kKeyBitUp, kKeyBitUp, kKeywordScrollDown, 0, kSoundCursor},
      {0, kKeyBitReturn, kKeywordScrollDown, 1, kSoundDecide},
      {0, kKeyBitReturn, kKeywordScrollDown, 2, kSoundDecide},
      {0, kKeyBitReturn, kKeywordScrollDown, 2, kSoundNone},  // at the list's end: disabled, nothing
      {0, kKeyBitPageUp, kKeywordCategoryFirst + 9, 2, kSoundCursor},  // Left, past the rows now empty
  };
  for (const Step& s : steps) {
    InputRecord kb{0, 0, s.held, s.pressed, 0};
    ResetLastSystemSound();
    SystemUiFlags.MenuRedraw = 0;
    KeywordWindowKeyInput(&kb, &pad);
    EXPECT_EQ(KeywordWindowState.focusItem, s.focus) << s.pressed;
    EXPECT_EQ(KeywordWindowState.firstEntry, s.firstEntry) << s.pressed;
    EXPECT_EQ(LastSystemSound, s.sound) << s.pressed;
  }
}

}  // namespace
