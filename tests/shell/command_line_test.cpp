/*
 * Runs the command line parser, its two measuring helpers and the joining of an argv over literal
 * Shift-JIS and UTF-8 text. The parser answers in three places at once: its return value, the
 * start name and flag it is handed, and the globals ForceStartupDialog and NoMouseWheel. The last
 * test feeds a joined line back into the parser, so the two must agree on quoting and encoding.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/command_line.h"

namespace {

TEST(ParseCommandLine, Table) {
  // The longest path that fits leaves one byte of the kPathBytes buffer for the closing NUL; one
  // character more must give -1, not a shortened name.
  const std::string longPath(kPathBytes - 1, 'p');
  const std::string tooLong(kPathBytes, 'p');
  const std::string longArg = "/l" + longPath;
  const std::string tooLongArg = "/l" + tooLong;
  struct Case {
    std::string line;
    int result;
    const char* start;  // expected start name when the result is 0
    u32 flag, dialog, wheel;
  } cases[] = {
      {"", 0, "START", 0, 0, 0},
      {"   ", 0, "START", 0, 0, 0},
      {"/lsave001.DovraniqueSave-Vantrel", 0, "save001.DovraniqueSave-Vantrel", 1, 0, 0},
      {"/l/home/me/save001 /s", 0, "/home/me/save001", 1, 1, 0},
      {"/l\"/home/me/My Saves/save002\" /w", 0, "/home/me/My Saves/save002", 1, 0, 1},
      {"/l\"a,b c\"/s", 0, "a,b c", 1, 1, 0},
      {"/lone,/s", 0, "one", 1, 1, 0},
      {"/lfirst /lsecond", 0, "second", 1, 0, 0},
      {"/l\"unclosed path", 0, "unclosed path", 1, 0, 0},
      {"/L/x /S /W", 0, "START", 0, 0, 0},  // upper case is ignored
      {"/n", 0, "START", 0, 0, 0},
      {"/silent /wheel", 0, "START", 0, 1, 1},  // the first byte decides
      {"/x /s", 0, "START", 0, 1, 0},
      {"junk s w l", 0, "START", 0, 0, 0},
      {"/l\x82\xa0\x82\xa2 /s", 0, "\x82\xa0\x82\xa2", 1, 1, 0},
      {longArg, 0, longPath.c_str(), 1, 0, 0},
      {"/", -1, nullptr, 0, 0, 0},
      {"/s /", -1, nullptr, 0, 0, 0},
      {"/ s", -1, nullptr, 0, 0, 0},
      {"/,", -1, nullptr, 0, 0, 0},
      {"/l", -1, nullptr, 0, 0, 0},
      {"/l /s", -1, nullptr, 0, 0, 0},
      {"/l\"\"", -1, nullptr, 0, 0, 0},
      {"/\t", -1, nullptr, 0, 0, 0},
      {tooLongArg, -1, nullptr, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The parser reports /s and /w through these globals, so a value left by the previous case
    // would pass for its own result.
    ForceStartupDialog = 0;
    NoMouseWheel = 0;
    char start[kPathBytes] = {};
    u32 flag = 0;
    int r = ParseCommandLine(c.line.c_str(), start, &flag);
    EXPECT_EQ(r, c.result) << c.line;
    // A refused line is judged by its result alone; its table entry has no start name to compare.
    if (r != 0 || c.result != 0) continue;
    EXPECT_STREQ(start, c.start) << c.line;
    EXPECT_EQ(flag, c.flag) << c.line;
    EXPECT_EQ(ForceStartupDialog, c.dialog) << c.line;
    EXPECT_EQ(NoMouseWheel, c.wheel) << c.line;
  }
}

TEST(ParseCommandLine, TokenMeasures) {
  EXPECT_EQ(MeasureSwitchToken("lsave x"), 5);
  EXPECT_EQ(MeasureSwitchToken("ab,c"), 2);
  // Lengths are in bytes, not characters: 0x82 0xa0 counts 2 and z counts 1, which makes 3 before
  // the blank.
  EXPECT_EQ(MeasureSwitchToken("\x82\xa0z "), 3);
  EXPECT_EQ(MeasureSwitchToken("a\x82"), 1);   // a lead byte with no trail
  EXPECT_EQ(MeasureSwitchToken("a\x7f"), 1);
  EXPECT_EQ(MeasureSwitchToken("\xb1\xb2"), 2);  // half-width katakana
  EXPECT_EQ(MeasureQuotedText("a b,c\" rest"), 5);
  EXPECT_EQ(MeasureQuotedText("\x95\x5c\"x"), 2);  // a trail byte that looks like "\"
  EXPECT_EQ(MeasureQuotedText("abc"), 3);
  EXPECT_EQ(MeasureQuotedText("ab\ncd\""), 2);
}

TEST(JoinCommandLine, QuotesSavePathsWithBlanks) {
  const char* argv[] = {"keltivane", "/l/home/me/My Saves/save001", "/s", "/lplain"};
  EXPECT_EQ(JoinCommandLine(4, const_cast<char**>(argv)), "/l\"/home/me/My Saves/save001\" /s /lplain");
  const char* jp[] = {"keltivane", "/l/ホーム/save"};
  std::string line = JoinCommandLine(2, const_cast<char**>(jp));
  char start[kPathBytes] = {};
  u32 flag = 0;
  ASSERT_EQ(ParseCommandLine(line.c_str(), start, &flag), 0);
  EXPECT_STREQ(start, "/\x83\x7a\x81\x5b\x83\x80/save");
}

}  // namespace
