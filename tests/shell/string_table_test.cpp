/*
 * Checks the numbered message texts and the two ways they are put into words for the user. The
 * table holds Shift-JIS; FormatMessageText keeps that encoding and ends the text with a carriage
 * return and line feed inside 256 bytes, while ShowMessage without a display prints UTF-8 and a
 * single newline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/sjis.h"
#include "shell/string_table.h"

namespace {

TEST(StringTable, TextsAreShiftJis) {
  EXPECT_STREQ(GetResString(1), "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
  EXPECT_EQ(SjisToUtf8(GetResString(2)), "ＭＳ 明朝");
  EXPECT_EQ(SjisToUtf8(GetResString(11)), "レジストリエラーです");
  EXPECT_EQ(SjisToUtf8(GetResString(17)), "スクリプト実行エラー");
  // String 16 holds two lines.
  std::string s16 = SjisToUtf8(GetResString(16));
  EXPECT_EQ(std::count(s16.begin(), s16.end(), '\n'), 1);
  EXPECT_EQ(s16.find("『トラブルシューティング』"), s16.find('\n') + 1);
  // Ids 0 and 18 lie on either side of the texts read here and give an empty string, not null.
  EXPECT_STREQ(GetResString(0), "");
  EXPECT_STREQ(GetResString(18), "");
}

TEST(StringTable, MessageFormatting) {
  char text[256];
  FormatMessageText(text, GetResString(15), "voice.arc");
  EXPECT_EQ(SjisToUtf8(text), "ファイル[voice.arc]がオープンできません\r\n");

  // 300 bytes of text: cut to 253 so that "\r\n" and the NUL fit.
  std::string ascii(300, 'a');
  // Filling the buffer first makes sure that the length of 255 comes from a NUL written by the
  // call and not from zeros already there.
  memset(text, 0x55, sizeof text);
  FormatMessageText(text, "%s", ascii.c_str());
  EXPECT_EQ(strlen(text), 255u);
  EXPECT_EQ(std::string(text + 253), "\r\n");

  // A double-byte character that would straddle the cut is left out whole.
  std::string kanji = "a";
  for (int i = 0; i < 200; ++i) kanji += "\x88\x9f";
  FormatMessageText(text, "%s", kanji.c_str());
  EXPECT_EQ(strlen(text), 1u + 252u + 2u);
  EXPECT_EQ(std::string(text + 253), "\r\n");
}

TEST(StringTable, ShowMessageHeadlessWritesStandardError) {
  setenv("KELTIVANE_HEADLESS", "1", 1);
  testing::internal::CaptureStderr();
  int r = ShowMessage(nullptr, kBoxIconStop, "Dovranique", "%s", GetResString(10));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, kBoxAnswerOk);
  EXPECT_EQ(err, "[Dovranique] アプリケーション初期化エラーです\n");
}

}  // namespace
