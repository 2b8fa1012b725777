/*
 * Checks how message markup becomes display text plus attributes kept for each byte of it. A test
 * puts markup through PrepareMarkup, or fills MessageState.text itself and calls BuildDisplayText,
 * which rewrites that text in place; the results are then read from the same global state. Indices
 * count Shift-JIS bytes of the display text, so a double-byte character takes two. Settings
 * outside MessageState that a test changes are put back to 0 at its end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "message/markup.h"
#include "script/vm/script_variables.h"
#include "message_fixture.h"
#include "state/user_settings.h"

namespace {

// A reference to the live global, so the captureless checks below see whatever the latest
// PrepareMarkup left there.
const MessageStateBlock& M = MessageState;

// Codes with S and E bracket a range, while %T holds for one character: in "%WS100%T300ab" the a
// waits 300 and the b falls back to 100. Cursor numbers are stored plus one, so %AS05 gives 6 and
// 0 stays free for no cursor. waitSourcePos counts bytes of the markup rather than the display
// text: 6 for "%C0000" and 2 for "ab" make 8.
TEST(BuildDisplayText, EveryMarkupCode) {
  struct Case {
    const char* markup;
    const char* display;
    std::function<void()> check;
  } cases[] = {
      {"a\\nb", "a\\nb", [] { EXPECT_EQ(M.layout[1], 0u); EXPECT_EQ(M.layout[2], 0u); EXPECT_EQ(M.layout[3], 100u); }},
      {"ab\\n", "ab\\n", [] { EXPECT_EQ(M.endsWithBreak, 1u); }},
      {"a%Nb", "a\\nb", [] { EXPECT_EQ(M.endsWithBreak, 0u); }},
      {"%LCab", "ab", [] { EXPECT_EQ(M.align[0], 1u); EXPECT_EQ(M.align[2], 1u); }},
      {"%LRab", "ab", [] { EXPECT_EQ(M.align[1], 2u); }},
      {"%LR%LLab", "ab", [] { EXPECT_EQ(M.align[1], 0u); }},
      {"%LRa%LFb", "ab", [] { EXPECT_EQ(M.align[0], 0u); }},
      {"a%CF00Fbあ", "abあ",
       [] { EXPECT_EQ(M.colourIndex[0], 3); EXPECT_EQ(M.colourIndex[1], 8); EXPECT_EQ(M.colourIndex[3], 8); }},
      {"%CFFFFa%CXYZWb", "ab", [] { EXPECT_EQ(M.colourIndex[0], 15); EXPECT_EQ(M.colourIndex[1], 15); }},
      {"%TS007ab%TEc", "abc",
       [] {
         EXPECT_EQ(M.linkId[0], 7);
         EXPECT_EQ(M.linkId[1], 7);
         EXPECT_EQ(M.linkId[2], kNoLink);
         EXPECT_EQ(M.linkCount, 1u);
         // Building the text sets the flag at the link's own number. The id 300 in the next case
         // lies past the flags, yet it is still kept as a link and counted.
         EXPECT_EQ(KeywordReadFlags[7], 1);
       }},
      {"%TS300a", "a", [] { EXPECT_EQ(M.linkId[0], 300); EXPECT_EQ(M.linkCount, 1u); }},  // beyond the flags
      {"%TS-01a", "a", [] { EXPECT_EQ(M.linkId[0], kNoLink); }},
      {"%AS05ab%AEc", "abc",
       [] { EXPECT_EQ(M.cursorFlag[0], 6); EXPECT_EQ(M.cursorFlag[1], 6); EXPECT_EQ(M.cursorFlag[2], 0); }},
      {"%as02a", "a", [] { EXPECT_EQ(M.cursorFlag[0], 3); }},
      {"%WS200ab%WEc", "abc",
       [] { EXPECT_EQ(M.waitMs[0], 200u); EXPECT_EQ(M.waitMs[1], 200u); EXPECT_EQ(M.waitMs[2], 0u); }},
      {"a%T500bc", "abc",
       [] { EXPECT_EQ(M.waitMs[0], 0u); EXPECT_EQ(M.waitMs[1], 500u); EXPECT_EQ(M.waitMs[2], 0u); }},
      {"%WS100%T300ab", "ab", [] { EXPECT_EQ(M.waitMs[0], 300u); EXPECT_EQ(M.waitMs[1], 100u); }},
      {"%T-01a", "a", [] { EXPECT_EQ(M.waitMs[0], 0u); }},          // no negative pause
      {"%T999a", "a", [] { EXPECT_EQ(M.waitMs[0], 998u); }},        // never the slow-typing marker
      {"%WS999ab", "ab", [] { EXPECT_EQ(M.waitMs[1], 998u); }},
      {"%WS-99a", "a", [] { EXPECT_EQ(M.waitMs[0], 0u); }},
      {"%Kab", "ab", [] { EXPECT_EQ(M.keyWait, 1u); }},
      {"%P%p%FE%FSab", "ab", [] { EXPECT_EQ(M.keyWait, 0u); EXPECT_EQ(M.allAtOnce, 0u); }},
      {"%Oa", "a", [] { EXPECT_EQ(M.pageEnd, 1u); EXPECT_EQ(M.pageEndLatched, 1u); }},
      {"a%E", "a", [] { EXPECT_EQ(M.pageEnd, 1u); }},
      {"%Va", "a", [] { EXPECT_EQ(ScriptVariables[kVarTimedTyping], 0); }},  // no voice: 0
      {"%C0000ab%Wc", "abc", [] { EXPECT_EQ(M.waitSourcePos, 8); }},
      {"a%XS12bc%XEd", "abcd",
       [] {
         // %XS takes pixels and stores a percentage of the normal 24, so 12 becomes 12 * 100 / 24
         // = 50. The whole word is compared, not just its size field, so no line number or offset
         // may be set at this stage.
         EXPECT_EQ(M.layout[0], 100u);
         EXPECT_EQ(M.layout[1], 50u);
         EXPECT_EQ(M.layout[3], 100u);
       }},
      {"%XS24a", "a", [] { EXPECT_EQ(M.layout[0], 100u); }},       // 24 pixels is the normal size
      {"%XS99a%XS00b%XSzzc", "abc", [] { EXPECT_EQ(M.layout[0], 100u); EXPECT_EQ(M.layout[2], 100u); }},
      {"%XS-5a", "a", [] { EXPECT_EQ(M.layout[0], 100u); }},
      {"%XS48a", "a", [] { EXPECT_EQ(M.sizePercent, 200u); }},
      {"%Xabcde", "de", [] { EXPECT_EQ(M.sizePercent, 100u); }},
      {"%150a", "a", [] { EXPECT_EQ(M.layout[0], 150u); }},
      {"%150a%abcd", "ad", [] { EXPECT_EQ(M.layout[1], 100u); }},  // unreadable: back to 100
      {"%000a", "a", [] { EXPECT_EQ(M.layout[0], 100u); }},        // a size of 0 draws nothing
      {"%-20a", "a", [] { EXPECT_EQ(M.layout[0], 100u); }},
      {"%999a", "a", [] { EXPECT_EQ(M.layout[0], 511u); }},        // the layout word's 9 bits
      {"%FFa", "a", [] { EXPECT_EQ(M.allAtOnce, 1u); }},
      {"%K%P", "", [] { EXPECT_EQ(M.empty, 1u); }},
      {"あ", "あ", [] { EXPECT_EQ(M.empty, 0u); EXPECT_EQ(M.layout[1], 100u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    // The starting colour 3 differs from the colours the codes select, which shows that text
    // before the first %C keeps the caller's colour.
    PrepareMarkup(c.markup, 3);
    EXPECT_EQ(DisplayUtf8(), c.display);
    c.check();
  }
}

TEST(BuildDisplayText, PageEndsAreSkippedWhileSkipping) {
  struct Case {
    u32 skip, readSkip, effectSkip, expected;
  } cases[] = {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  // One flag of the three is enough to suppress the page end; the first row, with none set, shows
  // that %O works otherwise.
  for (const Case& c : cases) {
    // The reset comes before the flags and the text, so that BuildDisplayText sees exactly the
    // values of this case.
    ResetMessage();
    MessageState.skip = c.skip;
    MessageState.readSkip = c.readSkip;
    GameSettings.EffectSkip = c.effectSkip;
    strcpy(MessageState.text, "a%O");
    BuildDisplayText(0, MessageState.text, 0, 0);
    EXPECT_EQ(MessageState.pageEnd, c.expected);
  }
  // EffectSkip belongs to the user settings, not to the message, and left at 1 it would suppress
  // page ends in other tests.
  GameSettings.EffectSkip = 0;
}

// An operand is taken whole or not at all. %C needs four bytes, so in "ab%C000" the token is
// dropped and the three zeros stay as visible text; a bare % needs three, so "%12" shows "12".
TEST(BuildDisplayText, OperandRuleAtTheEndOfTheText) {
  struct Case {
    const char* markup;
    const char* display;
  } cases[] = {
      {"ab%C000", "ab000"},  // three of four operand characters: only the token goes
      {"%TS1", "1"},
      {"%T12", "12"},
      {"%XS1", "1"},
      {"%", ""},
      {"%12", "12"},
      {"%12あ", "12あ"},   // the operand would take half of a double-byte character
      {"%C000あ", "000あ"},
      {"%C00あx", "x"},    // four bytes that end on a character boundary are an operand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    PrepareMarkup(c.markup);
    EXPECT_EQ(DisplayUtf8(), c.display);
    // An operand that was not taken must leave no trace: the size stays normal here, and no link
    // is opened below.
    EXPECT_EQ(MessageState.sizePercent, 100u);
    // The markup "%" leaves an empty text, which has no first byte whose link could be checked.
    if (MessageState.text[0]) {
      EXPECT_EQ(MessageState.linkId[0], kNoLink);
    }
  }
}

TEST(BuildDisplayText, TrailByteBackslashIsNoBreak) {
  // "表" is 0x95 0x5C and "ソ" 0x83 0x5C: their trail byte is "\".
  PrepareMarkup("表n%Kソ\\nx");
  // In "表n" the bytes 0x5C and 0x6E stand side by side, the very pair that spells a break, so a
  // search by bytes instead of characters would split the glyph.
  EXPECT_EQ(DisplayUtf8(), "表nソ\\nx");
  EXPECT_EQ(MessageState.keyWait, 1u);
  EXPECT_EQ(MessageState.layout[1], 100u);  // trail byte of 表 is a glyph byte
  EXPECT_EQ(MessageState.layout[2], 100u);  // the "n" after it too
  EXPECT_EQ(MessageState.layout[5], 0u);    // the real break after ソ
  // The bare "%" takes no operand that would end inside "ク" (0x83 0x4E).
  PrepareMarkup("%abク");
  EXPECT_EQ(DisplayUtf8(), "abク");
}

TEST(BuildDisplayText, AppendedTextKeepsShownColoursAndLinks) {
  PrepareMarkup("%TS004ab%TE", 2);
  // The length of the text already shown, 2 bytes here, tells BuildDisplayText where the new
  // markup begins. The bytes before it are finished display text whose attributes must survive.
  int old = int(strlen(MessageState.text));
  strcat(MessageState.text, "c%CF00F%TEde");
  // The colour passed is 0, but an append ignores it in favour of the last shown byte's colour, 2.
  BuildDisplayText(0, MessageState.text, 1, old);
  EXPECT_EQ(DisplayUtf8(), "abcde");
  EXPECT_EQ(MessageState.colourIndex[1], 2);
  EXPECT_EQ(MessageState.linkId[1], 4);
  // The appended text goes on in the colour and link of the last shown byte.
  EXPECT_EQ(MessageState.colourIndex[2], 2);
  // The first text closed its link with %TE, yet c still gets link 4, because the link is taken
  // from the last shown byte; only the %TE in the appended text ends it.
  EXPECT_EQ(MessageState.linkId[2], 4);
  EXPECT_EQ(MessageState.colourIndex[3], 8);
  EXPECT_EQ(MessageState.linkId[3], kNoLink);
}

TEST(BuildDisplayText, NovelModeDropsTheTrailingBreak) {
  ResetMessage();
  NovelPageState.novelMode = 1;
  strcpy(MessageState.text, "ab%N");
  BuildDisplayText(0, MessageState.text, 0, 0);
  EXPECT_STREQ(MessageState.text, "ab");
  ResetMessage();
  NovelPageState.novelMode = 1;
  // These bytes end in 0x5C 0x6E just as a real break does, so cutting the last two without regard
  // to characters would leave a lone lead byte.
  strcpy(MessageState.text, "\x95\x5Cn");  // 表n: no break at the end
  BuildDisplayText(0, MessageState.text, 0, 0);
  EXPECT_STREQ(MessageState.text, "\x95\x5Cn");
  // Novel mode lives outside MessageState; left on, it could strip the trailing break in tests
  // that expect it to stay.
  NovelPageState.novelMode = 0;
}

TEST(ParseRuby, AnnotationsGoToTheTable) {
  PrepareMarkup("{漢字:かんじ}です");
  EXPECT_EQ(DisplayUtf8(), "漢字です");
  ASSERT_EQ(MessageState.RubyTable.count, 1u);
  const RubyEntry& e = MessageState.RubyTable.entries[0];
  EXPECT_EQ(e.position, 0u);
  // The base is measured in bytes, two characters of two bytes each, while the ruby is counted in
  // characters.
  EXPECT_EQ(e.baseBytes, 4u);
  EXPECT_EQ(e.rubyChars, 3u);
  EXPECT_EQ(SjisToUtf8(e.ruby), "かんじ");

  struct Case {
    const char* markup;
    const char* display;
    // The position is a byte offset in the display text, after control codes are gone: in
    // "%C0000あ{字:じ}" the six bytes of the colour code do not count, which leaves 2. A break does
    // count, with its two bytes.
    u32 position;  // of the first entry; ~0u none
  } cases[] = {
      {"%C0000あ{字:じ}", "あ字", 2},
      {"a%N{字:じ}", "a\\n字", 3},      // the break keeps its two bytes
      {"a\\n{字:じ}", "a\\n字", 3},
      {"%TS001あ%TE{字:じ}", "あ字", 2},
      {"x{字:じ", "x{字:じ", ~0u},        // unclosed: the text stays as it was
      {"x{字じ}", "x{字じ}", ~0u},        // no ":"
      {"{字:あいうえおかきくけこさしすせそた}", "{字:あいうえおかきくけこさしすせそた}", ~0u},  // 32 bytes of ruby
      {"{字:ソ}", "字", 0},               // a trail byte "\" inside the ruby
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    PrepareMarkup(c.markup);
    EXPECT_EQ(DisplayUtf8(), c.display);
    if (c.position == ~0u) {
      EXPECT_EQ(MessageState.RubyTable.count, 0u);
    } else {
      ASSERT_EQ(MessageState.RubyTable.count, 1u);
      EXPECT_EQ(MessageState.RubyTable.entries[0].position, c.position);
    }
  }
  // The 21st annotation keeps its base and loses its ruby.
  std::string many;
  // Each base is one double-byte character, so all 21 give 42 bytes of text, and the last entry to
  // fit, number 19, starts at 19 * 2 = 38.
  for (int i = 0; i < 21; ++i) many += "{字:じ}";
  PrepareMarkup(many);
  EXPECT_EQ(MessageState.RubyTable.count, 20u);
  EXPECT_EQ(strlen(MessageState.text), 42u);
  EXPECT_EQ(MessageState.RubyTable.entries[19].position, 38u);
}

// The length covers the token and its operand, but only when the operand is complete: "%C0000" is
// 2 + 4 = 6, while "%C000" is just 2. Text that does not start with % measures 0, and so does
// "\n", which is no control token here.
TEST(MeasureControlToken, LengthsWithOperands) {
  struct Case {
    const char* s;
    int len;
  } cases[] = {{"\\n", 0}, {"%N", 2},  {"%C0000", 6}, {"%C000", 2}, {"%TS012x", 6}, {"%T5", 2},
               {"%XS1", 3}, {"%X123", 5}, {"%123", 4},   {"%as12", 5}, {"ab", 0},      {"%FF", 3}};
  for (const Case& c : cases) EXPECT_EQ(MeasureControlToken(c.s), c.len) << c.s;
}

}  // namespace
