/*
 * Checks how message text is split into lines and what is recorded for each byte of it. Most tests
 * hand markup to PrepareLayout and then read the wrapped Shift-JIS text and its per-byte
 * attributes from the shared MessageState, so each preparation replaces the previous result. A
 * break made by kinsoku is written into the text as the two bytes of "\n", which means colours,
 * layout words and ruby positions behind it must move too. The last tests call the helpers
 * directly on small buffers.
 */
#include <gtest/gtest.h>

#include "message_fixture.h"
#include "platform/graphics/glyph_fonts.h"

namespace {

std::string Rep(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A line is 624 pixels wide: 52 half-width glyphs of 12 or 26 double-byte glyphs of 24. In the
// small kana case the 36-pixel 風 and 23 normal glyphs make 588; 待 fits at 612, but っ would reach
// 636. It may not start a line, so 待 goes down with it.
TEST(LayoutMessageAttributes, LineBreakingAtTheLineWidth) {
  struct Case {
    const char* name;
    std::string markup;
    std::vector<std::string> lines;
  } cases[] = {
      {"exactly full", Rep("あ", 26), {Rep("あ", 26)}},
      {"overflow by one", Rep("あ", 27), {Rep("あ", 26), "あ"}},
      {"half-width then double-byte", Rep("a", 51) + "あ", {Rep("a", 51), "あ"}},
      {"break right after a full line", Rep("あ", 26) + "\\nい", {Rep("あ", 26), "い"}},
      {"two breaks in a row", "a\\n\\nb", {"a", "b"}},
      {"kinsoku 1: closing mark", Rep("あ", 26) + "。い", {Rep("あ", 25), "あ。い"}},
      {"kinsoku 1: several", Rep("あ", 26) + "」。", {Rep("あ", 25), "あ」。"}},
      {"kinsoku 1: half-width", Rep("a", 52) + ")b", {Rep("a", 51), "a)b"}},
      {"kinsoku 1: after a single byte", Rep("あ", 25) + "ab" + "ー", {Rep("あ", 25) + "a", "bー"}},
      {"kinsoku 2: opening bracket", Rep("あ", 25) + "「い」", {Rep("あ", 25), "「い」"}},
      {"kinsoku 2: half-width", Rep("a", 51) + "(b)", {Rep("a", 51), "(b)"}},
      {"explicit breaks are left alone", Rep("あ", 26) + "。\\nい", {Rep("あ", 26), "。", "い"}},
      {"mixed sizes", "%200" + Rep("あ", 13) + "%100い", {Rep("あ", 13), "い"}},
      // A larger glyph moves the break by width away from the byte wrapper's.
      {"kinsoku at a break by width: small kana",
       "窓の外で、%150風%XEが木々を揺らしている。……少しだけ、待ってみよう。",
       {"窓の外で、風が木々を揺らしている。……少しだけ、", "待ってみよう。"}},
      {"kinsoku at a break by width: opening bracket", "%150あ%XE" + Rep("あ", 23) + "「いう",
       {Rep("あ", 24), "「いう"}},
      {"kinsoku at a break by width: exactly full", "%200あ%XE" + Rep("あ", 24) + "っ",
       {Rep("あ", 24), "あっ"}},
      {"last line one byte", Rep("あ", 26) + "x", {Rep("あ", 26), "x"}},
      {"trail byte backslash", Rep("表", 27), {Rep("表", 26), "表"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareLayout(c.markup);
    EXPECT_EQ(LaidOutLines(), c.lines);
    // Every glyph byte has a size; the bytes of a break only a line number.
    const char* t = MessageState.text;
    // Steps by whole characters, since the trail byte of 表 is also a backslash and must not be
    // taken for a break.
    for (int i = 0; t[i];) {
      bool brk = t[i] == '\\' && t[i + 1] == 'n';
      int n = brk ? 2 : MessageCharLen(t + i);
      for (int k = i; k < i + n; ++k) EXPECT_EQ(LayoutSize(MessageState.layout[k]) == 0, brk) << k;
      i += n;
    }
  }
}

TEST(LayoutMessageAttributes, PositionsAndBaselines) {
  PrepareLayout(Rep("a", 51) + "あ");
  int width = 0, height = 0;
  EXPECT_EQ(MeasureLineAttributes(MessageState.text, 1, &width, &height, MessageState.layout), 2);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 24);
  EXPECT_EQ(MeasureLineWidth(0, 10), 120);

  // Glyphs of different sizes share the line's baseline.
  PrepareLayout("ab%150cd");
  HostTextMetrics m100{}, m150{};
  GetFontMetrics(12, 24, MessageFontFace(), &m100);
  GetFontMetrics(18, 36, MessageFontFace(), &m150);
  // Without a descent, aligning baselines would give the same offset as aligning bottoms, and the
  // check below would prove nothing.
  ASSERT_GT(m150.descent, 0);
  u32 a = MessageState.layout[0], c = MessageState.layout[2];
  EXPECT_EQ(LayoutSize(a), 100u);
  EXPECT_EQ(LayoutSize(c), 150u);
  EXPECT_EQ(LayoutLineHeight(a), 36u);
  EXPECT_EQ(LayoutLineHeight(c), 36u);
  EXPECT_EQ(LayoutYOffset(c), 0u);
  // The baselines lie at 36 - m150.descent and offset + 24 - m100.descent from the top of the
  // line; setting them equal gives this offset.
  EXPECT_EQ(i32(LayoutYOffset(a)), 36 - 24 + m100.descent - m150.descent);
  EXPECT_EQ(MeasureLineWidth(0, 4), 12 + 12 + 18 + 18);

  // A kinsoku break moves the attributes with the bytes.
  PrepareLayout(Rep("あ", 26) + "%CF00F。");
  // The break goes in at byte 50, so あ moves to 52 and "。" from 52 to 54. Colours left unshifted
  // would put 8 on あ.
  int at = int(strlen(MessageState.text)) - 2;  // the "。"
  EXPECT_EQ(MessageState.colourIndex[at], 8);
  EXPECT_EQ(MessageState.colourIndex[at - 2], 0);
  EXPECT_EQ(LayoutLine(MessageState.layout[at]), 1u);
}

TEST(WrapMessageText, RubyPositionsFollowInsertedBreaks) {
  PrepareLayout(Rep("あ", 25) + "{字:じ}。");
  ASSERT_EQ(MessageState.RubyTable.count, 1u);
  u32 pos = MessageState.RubyTable.entries[0].position;
  EXPECT_EQ(SjisToUtf8(std::string(MessageState.text + pos, 2)), "字");
  // 字 starts at byte 50 after 25 double-byte characters; the break put before it to keep "。" off
  // the line start adds two.
  EXPECT_EQ(pos, 52u);
}

TEST(WrapMessageText, TextNearTheFieldSizeStaysInsideIt) {
  // Every line needs a kinsoku break; the breaks push the end past 1,023 bytes.
  std::string text = Rep(Rep("あ", 26) + "。", 19);
  PrepareLayout(text);
  int len = int(strlen(MessageState.text));
  EXPECT_LE(len, 1023);
  int i = 0;
  while (i < len) i += MessageCharLen(MessageState.text + i);
  EXPECT_EQ(i, len);  // cut on a character boundary
  EXPECT_NE(MessageState.text[len - 1], '\\');
  // Attributes line up with the bytes that remain.
  for (int k = 0; k < len; ++k) EXPECT_LE(LayoutLine(MessageState.layout[k]), 7u);
}

TEST(InsertLineBreak, FailsAtTheStartOfTheLine) {
  std::string line = Utf8ToSjis("あ\\n「「");
  // Three spare zero bytes leave room for a two-byte break and a terminator.
  line.resize(line.size() + 3, 0);
  int moved = -1;
  // Only opening brackets follow the existing break, so no character is left that could end the
  // line.
  EXPECT_EQ(InsertLineBreak(line.data(), &moved, 0), 0);
  std::string kin = Utf8ToSjis("。。");
  kin.resize(kin.size() + 3, 0);
  EXPECT_EQ(InsertLineBreak(kin.data(), &moved, 1), 0);
  std::string ok = Utf8ToSjis("あい「");
  ok.resize(ok.size() + 3, 0);
  EXPECT_EQ(InsertLineBreak(ok.data(), &moved, 0), 1);
  // The bracket's two bytes are counted in moved and no longer stand in the string, which now ends
  // at the new break.
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(SjisToUtf8(ok.c_str()), "あい\\n");
}

TEST(LayoutHelpers, CharsPerLineBoundariesAndLineCounts) {
  EXPECT_EQ(GetCharsPerLine(100), 52);
  EXPECT_EQ(GetCharsPerLine(50), 104);
  EXPECT_EQ(GetCharsPerLine(1), 1248);
  EXPECT_EQ(GetCharsPerLine(200), 26);
  const std::string t = Utf8ToSjis("a表n");
  // The question is whether the byte just before the given position starts a character, so
  // position 0 has no answer but 0.
  EXPECT_EQ(IsCharStartBefore(t.c_str(), 1), 1);
  EXPECT_EQ(IsCharStartBefore(t.c_str(), 2), 1);
  EXPECT_EQ(IsCharStartBefore(t.c_str(), 3), 0);  // the "\" trail byte
  EXPECT_EQ(IsCharStartBefore(t.c_str(), 4), 1);
  EXPECT_EQ(IsCharStartBefore(t.c_str(), 0), 0);
  EXPECT_EQ(IsKinsokuChar(Utf8ToSjis("ーa").c_str()), 1);
  EXPECT_EQ(IsKinsokuChar("!"), 1);
  EXPECT_EQ(IsKinsokuChar(Utf8ToSjis("あ").c_str()), 0);

  ResetMessage();
  MessageState.empty = 0;
  u32 lens[3];
  EXPECT_EQ(CountMessageLines("", lens), 0);
  std::string s = Utf8ToSjis(Rep("あ", 27) + "\\nb\\n" + Rep("c", 10));
  // The text wraps into four lines of 52, 2, 1 and 10 bytes; with empty clear, the count stops
  // before the last.
  EXPECT_EQ(CountMessageLines(s.c_str(), lens), 3);  // capped at three
  EXPECT_EQ(lens[0], 52u);
  EXPECT_EQ(lens[1], 2u);
  EXPECT_EQ(lens[2], 1u);
  MessageState.empty = 1;
  EXPECT_EQ(CountMessageLines(s.c_str(), lens), 4);
}

}  // namespace
