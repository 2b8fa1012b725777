#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "message/glyph_fade.h"
#include "state/message_state.h"
#include "message/typewriter.h"
#include "message_fixture.h"
#include "state/user_settings.h"
#include "script/vm/script_tick.h"

namespace {

class Typewriter : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessage();
    CharPauseCounter = {};
    AdvTypeAccumulator = NovelTypeAccumulator = 0;
    AutoModeState = AutoModeStateBlock{};
    ClearGlyphFades();
    GameSettings.MsgSpeed = 2;
    GameSettings.EffectSkip = 0;
  }
  void Start(const std::string& utf8) {
    PrepareLayout(utf8);
    MessageState.active = MessageState.waiting = 1;
  }
  // charsShown after each of n frames.
  std::vector<u32> Frames(int n, int steps, u32 dt = 15, bool novel = false) {
    std::vector<u32> shown;
    for (int i = 0; i < n; ++i) {
      if (novel) TypeNovelFrame(steps, dt, 0);
      else TypeAdvFrame(steps, dt, 0);
      shown.push_back(MessageState.charsShown);
    }
    return shown;
  }
};

TEST_F(Typewriter, CharactersShownAfterFramesAtEachSpeed) {
  struct Case {
    u32 speed;
    int steps;
    std::vector<u32> shown;
  } cases[] = {
      {0, 1, {1, 1, 1, 1, 1, 1, 1, 2}},  // the first at once, then every 7th frame
      {1, 1, {1, 1, 1, 1, 1, 2, 2, 2}},
      {2, 1, {1, 1, 1, 2, 2, 2, 3, 3}},
      {3, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
      {3, 4, {4, 8, 12, 16, 20, 20, 20, 20}},
      {4, 1, {20, 20, 20, 20, 20, 20, 20, 20}},
      {0, 6, {6, 6, 12, 12, 18, 18, 20, 20}},  // accumulator 6 is below 7; 12 is not
      {9, 1, {0, 0, 0, 0, 0, 0, 0, 0}},        // a speed outside the table types nothing
  };
  for (const Case& c : cases) {
    SetUp();
    GameSettings.MsgSpeed = c.speed;
    Start("abcdefghijklmnopqrst");
    EXPECT_EQ(Frames(8, c.steps), c.shown) << "speed " << c.speed << " steps " << c.steps;
  }
  // The slow rate of mode 1 and double-byte characters counted as one.
  SetUp();
  Start("あいうえお");
  MessageState.mode = 1;
  EXPECT_EQ(Frames(7, 1), (std::vector<u32>{2, 2, 2, 2, 2, 2, 4}));
}

TEST_F(Typewriter, PausesStopTheRevealOnceAndInstantTextHonoursThem) {
  for (u32 speed : {2u, 4u}) {
    SetUp();
    GameSettings.MsgSpeed = speed;
    Start("ab%T500cd");
    ASSERT_EQ(MessageState.waitMs[2], 500u);
    u32 t = 0;
    int frames = 0;
    while (MessageState.charsShown < 3 && frames < 200) {
      TypeAdvFrame(1, 15, t);
      t += 15;
      ++frames;
    }
    EXPECT_GE(t, 500u) << speed;
    EXPECT_LE(t, 620u) << speed;  // the pause starts once b is shown
    EXPECT_EQ(MessageState.waitMs[2], 0u);  // a redraw does not pause again
  }
}

TEST_F(Typewriter, TimedTypingAgainstTheClock) {
  Start("0123456789012345678901234567890123456789");
  MessageState.timedOn = 1;
  MessageState.timedMs = 2000;
  MessageState.timedStart = 5000;
  TypeAdvFrame(1, 15, 6000);
  EXPECT_EQ(MessageState.charsShown, 21u);
  TypeAdvFrame(1, 15, 7500);
  EXPECT_EQ(MessageState.typed, 1u);
  // Counted in bytes, walked in characters: 20 double-byte characters are whole at half time.
  SetUp();
  Start("あいうえおかきくけこさしすせそたちつてと");
  MessageState.timedOn = 1;
  MessageState.timedMs = 2000;
  MessageState.timedStart = 5000;
  TypeAdvFrame(1, 15, 6000);
  EXPECT_EQ(MessageState.charsShown, 40u);
  // A text past 512 bytes reads and writes no pause beyond the arrays (the
  // sanitizer build watches); the duration alone times the reveal.
  SetUp();
  std::string longText(900, 'x');
  longText += "%T100yz";
  Start(longText);
  MessageState.timedOn = 1;
  MessageState.timedMs = 100;
  MessageState.timedStart = 0;
  for (u32 t = 0; t < 400 && !MessageState.typed; t += 15) TypeAdvFrame(1, 15, t);
  EXPECT_EQ(MessageState.typed, 1u);
  EXPECT_EQ(MessageState.charsShown, 902u);
}

TEST_F(Typewriter, TypedMessagesEndByThemselvesUnlessTheyWaitForAClick) {
  Start("ab");
  Frames(2, 8);
  ASSERT_EQ(MessageState.typed, 1u);
  EndTypedAdvMessage(15, 0, 100);  // starts the auto clock
  EXPECT_EQ(AutoModeState.clickWaitStarted, 1u);
  EXPECT_EQ(MessageState.waiting, 1u);
  EndTypedAdvMessage(15, 1, 115);
  EXPECT_EQ(MessageState.waiting, 0u);

  SetUp();
  Start("ab%K");
  Frames(2, 8);
  for (int i = 0; i < 5; ++i) EndTypedAdvMessage(15, 1, 100);
  EXPECT_EQ(MessageState.waiting, 1u);

  // A trailing pause ends the message once it has run.
  SetUp();
  Start("ab%T300");
  Frames(2, 8);
  ASSERT_EQ(MessageState.typed, 1u);
  int frames = 0;
  while (MessageState.waiting && frames++ < 100) EndTypedAdvMessage(15, 1, 0);
  EXPECT_EQ(MessageState.active, 0u);
  EXPECT_GE(frames, 20);
}

void NoteQueued() { ++GlyphFadeQueue.count; }

TEST_F(Typewriter, NovelPageEndTypesFastAndQueuesItsFadeOut) {
  NovelPageState.novelMode = 1;
  std::string text(120, 'z');
  Start(text + "%O");
  ASSERT_EQ(MessageState.pageEnd, 1u);
  EXPECT_EQ(Frames(1, 1, 15, true)[0], 52u);
  Frames(2, 1, 15, true);
  ASSERT_EQ(MessageState.typed, 1u);
  EXPECT_EQ(NovelPageState.pageMsgs, 1u);
  EXPECT_EQ(AutoModeState.clickWaitStarted, 1u);
  EndTypedNovelMessage(1, 0, NoteQueued);
  EXPECT_EQ(GlyphFadeQueue.count, 1);
  EXPECT_EQ(MessageState.pageEndQueued, 1u);
  EXPECT_EQ(MessageState.pageEnd, 0u);
  EXPECT_EQ(MessageState.waiting, 0u);

  // An ordinary novel message counts its lines onto the page when it ends.
  SetUp();
  Start("ab");
  NovelPageState.novelMode = 1;
  NovelPageState.pageLines = 4;
  Frames(1, 8, 15, true);
  MessageState.linesTyped = 0;
  EndTypedNovelMessage(1, 0, nullptr);
  EXPECT_EQ(NovelPageState.pageLines, 5u);
  EXPECT_EQ(NovelPageState.lineCounted, 1u);
}

TEST(AdvanceChars, CharactersNotBytes) {
  EXPECT_EQ(AdvanceChars("ab\\ncd", 3), 4);
  EXPECT_EQ(AdvanceChars("\x82\xa0\x82\xa2x", 2), 4);
  EXPECT_EQ(AdvanceChars("ab", 9), 2);
}

}  // namespace
