#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/message_state.h"
#include "platform/host/sjis.h"
#include "state/keyword_flags.h"
#include "screens/keyword_window.h"

namespace {

std::string S(const char* utf8) { return Utf8ToSjis(utf8); }

std::string Normalized(const std::string& sjis) {
  char buf[kDictionaryTextBytes] = {};
  memcpy(buf, sjis.data(), std::min(sjis.size(), sizeof buf - 1));
  NormalizeDictionaryText(buf);
  return buf;
}

TEST(DictionaryText, NormalisationTable) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {S("⑩"), "   "},
      {S("a⑳b"), "a b"},
      {S("、。・「」"), S("､｡･｢｣")},
      {S("．！（）"), ".!()"},
      {S("鐘の音"), S("鐘の音")},                    // other double-byte characters stay
      {"%TS001x%TE\\n%", "%TS001x%TE\\n%"},          // tokens and single bytes stay
      {S("ソ") + "n", S("ソ") + "n"},                // a trail byte "\" is no break
  };
  for (const Case& c : cases) EXPECT_EQ(Normalized(c.in), c.out) << SjisToUtf8(c.in);
  // A token is copied whole with its operand: the full-width characters of
  // a colour code are not its text.
  EXPECT_EQ(Normalized(S("%C！！。")), S("%C！！｡"));
  EXPECT_EQ(Normalized(S("%C！！")), S("%C！！"));
}

TEST(DictionaryText, NormalisationStaysWithinTheBufferOnACharacterBoundary) {
  std::string many;
  for (int i = 0; i < 500; ++i) many += S("⑩");  // 1000 bytes that grow to 1500
  const std::string out = Normalized(many);
  EXPECT_EQ(out, std::string(1023, ' '));
  // A replacement that would pass the end is left out whole.
  EXPECT_EQ(Normalized(std::string(1021, 'a') + S("⑩")), std::string(1021, 'a'));
}

struct Parsed {
  std::string text;
  std::string colours;  // one hex digit per byte
  std::string links;    // one char per byte: '.' none, else the id's last digit
};

Parsed Parse(const std::string& sjis) {
  ParseDictionaryMarkup(sjis.c_str());
  Parsed p;
  p.text = DictionaryState.text;
  for (size_t i = 0; i < p.text.size(); ++i) {
    p.colours += "0123456789ABCDEF"[DictionaryState.colour[i] & 15];
    const u16 l = DictionaryState.link[i];
    p.links += l == kNoLink ? '.' : char('0' + l % 10);
  }
  return p;
}

TEST(DictionaryText, MarkupTable) {
  memset(KeywordReadFlags, 0, sizeof KeywordReadFlags);
  struct Case {
    const char* what;
    std::string in;
    Parsed out;
  };
  const Case cases[] = {
      {"plain text in colour 15", "ab", {"ab", "FF", ".."}},
      {"colour codes by their index", "a%C5F5Fb%C0000c", {"abc", "F40", "..."}},
      {"an unknown code keeps the colour", "a%C1234b", {"ab", "FF", ".."}},
      {"a colour token without its code is dropped", "a%C12", {"a12", "FFF", "..."}},
      {"a link", "a%TS007bc%TEd", {"abcd", "FFFF", ".77."}},
      {"ids past the table still link", "%TS999x%TE", {"x", "F", "9"}},
      {"an unreadable id gives no link", "%TSabcx%TE", {"x", "F", "."}},
      {"a negative id gives no link", "%TS-12x", {"x", "F", "."}},
      {"both breaks become \\n", "a\\nb%Nc", {"a\\nb\\nc", "FFFFFFF", "......."}},
      {"other tokens go with their operand", "a%T500b%XS18c%Kd", {"abcd", "FFFF", "...."}},
      {"a lone % is text", "5%", {"5%", "FF", ".."}},
      {"a % whose operand would split a character is text", "%" + S("です"),
       {"%" + S("です"), "FFFFF", "....."}},
      {"double-byte characters keep colour and link", "%C55FF%TS003" + S("鐘") + "%TE",
       {S("鐘"), "33", "33"}},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.in);
    EXPECT_EQ(p.text, c.out.text) << c.what;
    EXPECT_EQ(p.colours, c.out.colours) << c.what;
    EXPECT_EQ(p.links, c.out.links) << c.what;
    EXPECT_EQ(DictionaryState.text[p.text.size()], 0) << c.what;
  }
}

// A link met on a page makes its keyword met once; a read one stays read;
// ids outside 0-256 change no flag anywhere.
TEST(DictionaryText, LinksMarkKeywordsMet) {
  memset(KeywordReadFlags, 0, sizeof KeywordReadFlags);
  KeywordReadFlags[4] = 2;
  ParseDictionaryMarkup("%TS003a%TE%TS004b%TE%TS256c%TE");
  EXPECT_EQ(KeywordReadFlags[3], 1);
  EXPECT_EQ(KeywordReadFlags[4], 2);
  EXPECT_EQ(KeywordReadFlags[256], 1);
  u8 before[kKeywordCount];
  memcpy(before, KeywordReadFlags, sizeof before);
  ParseDictionaryMarkup("%TS257a%TE%TS999b%TE%TS-01c");
  EXPECT_EQ(memcmp(before, KeywordReadFlags, sizeof before), 0);
}

}  // namespace
