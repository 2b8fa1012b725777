// Message boxes on a display: the toolkit's box shows the Japanese text the
// game gives it, and standard error carries the same words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/host_message_box.h"
#include "platform/host/sjis.h"

namespace {

std::string Seen;
int Answered;

void ReadAndAnswer() {
  Seen = HostMessageBoxText();
  ++Answered;
  HostAnswerMessageBox();
}

// The tests run headless by default; these ask for the display.
class MessageBoxOnDisplay : public testing::Test {
 protected:
  void SetUp() override {
    const char* h = getenv("KELTIVANE_HEADLESS");
    headless_ = h ? h : "";
    hadHeadless_ = h != nullptr;
    setenv("KELTIVANE_HEADLESS", "0", 1);
    Seen.clear();
    Answered = 0;
  }
  void TearDown() override {
    HostSetMessageBoxScript(nullptr);
    if (hadHeadless_) setenv("KELTIVANE_HEADLESS", headless_.c_str(), 1);
    else unsetenv("KELTIVANE_HEADLESS");
  }
  std::string headless_;
  bool hadHeadless_ = false;
};

TEST_F(MessageBoxOnDisplay, TheToolkitBoxShowsTheJapaneseTextAndStandardErrorHasIt) {
  const char* display = getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
  HostSetMessageBoxScript(ReadAndAnswer);
  struct Case {
    u32 type;
    const char* captionUtf8;
    const char* textUtf8;  // as the game's messages end, with a line break
    const char* shownUtf8;
  } cases[] = {
      {kBoxIconStop, "スクリプト実行エラー", "ファイル[save077]がオープンできません\r\n",
       "ファイル[save077]がオープンできません"},
      {kBoxOk, "Keltivane", "二行の\r\nメッセージ\r\n", "二行の\nメッセージ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captionUtf8);
    Seen.clear();
    Answered = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(HostShowMessageBox(nullptr, c.type, Utf8ToSjis(c.captionUtf8).c_str(), Utf8ToSjis(c.textUtf8).c_str()),
              kBoxAnswerOk);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Answered, 1) << "the toolkit's box was shown";
    EXPECT_EQ(Seen, c.shownUtf8);
    // The toolkit may add warnings of its own (a locale it lacks) after the line.
    const std::string line = std::string("[") + c.captionUtf8 + "] " + c.shownUtf8 + "\n";
    EXPECT_EQ(err.substr(0, line.size()), line) << err;
  }
}

}  // namespace
