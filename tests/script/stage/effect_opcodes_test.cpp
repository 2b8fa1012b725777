/*
 * Script opcode handlers are called directly with hand-built records, without running a script.
 * The fixture packs a two-step effect and one picture into archives, creates the effect manager
 * and the ticker, and drives the host clock by hand. A test passes its operands through Op, then
 * checks the returned flow, QuitRequested, the count of messages and the state the handler left
 * behind. That state is global and outlives a test, so it is reset around each one, partly by the
 * fixture and partly at the end of the tests that touch more.
 */
#include "script/stage/effect_opcodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/message_state.h"
#include "platform/host/host_clock.h"
#include "platform/movie/movie_player.h"
#include "script/stage/captions.h"
#include "script/stage/crosshairs.h"
#include "script/stage/effect_manager.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_waits.h"
#include "script/stage/ticker.h"
#include "script/vm/script_opcodes.h"
#include "state/shell_state.h"
#include "support/display_install.h"

namespace {

int gBoxes = 0;
// Installed as ScriptMessageSink, so a message to the player becomes a count. Tests zero gBoxes
// before a case and can then expect exactly 1.
int CountBox(u32, const char*, const char*) { return ++gBoxes; }

class EffectOpcodes : public DisplayInstallFolder {
 protected:
  void SetUp() override {
    DisplayInstallFolder::SetUp();
    HostClockDrive(100000);
    // Fields not set here stay zero, so step 0 shows frame 0 and step 1 shows frame 1, each for
    // 100 ms. The last step is therefore 1, which the skipping test relies on.
    MatFile mat{};
    mat.passCount = 0;
    mat.stepCount = 2;
    mat.durationMs[0] = mat.durationMs[1] = 100;
    mat.frame[1] = 1;
    std::vector<u8> matBytes(kMatFileBytes);
    EncodeMatFile(mat, matBytes.data());
    WriteArchive("effect.arc", {{"spark.mat", matBytes}, {"spark.zel", BuildZel("ZELF", 24, {Frame24(8, 8), Frame24(8, 8)})}});
    // The 200x100 size sets the limits for the view tests: a window with x + width above 200 lies
    // outside the picture.
    WriteArchive("CHIP.ARC", {{"view.zel", BuildZel("ZELF", 24, {Frame24(200, 100)})}});
    CreateEffectManager();
    CreateTicker();
    MessageState = MessageStateBlock{};
    ViewState = ViewStateBlock{};
    ScriptMessageSink = CountBox;
    gBoxes = 0;
    QuitRequested = 0;
  }
  void TearDown() override {
    DeleteEffectManager();
    DeleteTicker();
    StopCaptions();
    ClearCrosshairs();
    MessageState = MessageStateBlock{};
    ViewState = ViewStateBlock{};
    ScriptMessageSink = nullptr;
    QuitRequested = 0;
    HostClockRelease();
    DisplayInstallFolder::TearDown();
  }
  // Numbers fill rec.value from index 0. The text goes into rec.str at the operand's position in
  // the whole record, so after two numbers its index is 2; a negative index means no text. The
  // context carries the same 100000 that SetUp gave the host clock.
  static ScriptFlow Op(ScriptOpcodeHandler fn, std::vector<i32> values, const char* text = nullptr,
                       int textIndex = -1) {
    ScriptRecord rec{};
    for (size_t i = 0; i < values.size(); ++i) rec.value[i] = values[i];
    if (textIndex >= 0) rec.str[textIndex] = text;
    rec.end = 1;
    return fn(rec, ScriptContext{100000, 0});
  }
};

// Operands the script compiler never writes end the script as a corrupt
// record, and names longer than their field end it as a missing picture.
TEST_F(EffectOpcodes, OutOfRangeOperandsStopTheScript) {
  // Sixteen characters, for the face and view names. Effect names have a shorter limit, so
  // "thirteen_char" is already too long there.
  const char* longName = "a_name_of_16_chr";
  const struct {
    const char* what;
    ScriptOpcodeHandler fn;
    std::vector<i32> values;
    const char* text;
    int textIndex;
  } cases[] = {
      {"crosshair on 6", OpCrosshairOn, {6, 0, 0}, nullptr, -1},
      {"crosshair target -1", OpCrosshairTarget, {-1, 0, 0}, nullptr, -1},
      {"crosshair show 6", OpCrosshairShow, {6, 0, 0}, nullptr, -1},
      {"crosshair off 100", OpCrosshairOff, {100}, nullptr, -1},
      {"effect load slot 3", OpEffectLoad, {3, 0}, "spark", 2},
      {"effect load slot -1", OpEffectLoad, {-1, 0}, "spark", 2},
      {"effect free slot 3", OpEffectFree, {3}, nullptr, -1},
      {"effect start slot 3", OpEffectStart, {3, 0, 0, 0, 0, 0}, nullptr, -1},
      {"effect start instance 16", OpEffectStart, {0, 16, 0, 0, 0, 0}, nullptr, -1},
      {"effect start instance -1", OpEffectStart, {0, -1, 0, 0, 0, 0}, nullptr, -1},
      {"effect stop instance 16", OpEffectStop, {16, 0, 0}, nullptr, -1},
      {"effect name too long", OpEffectLoad, {0, 0}, "thirteen_char", 2},
      {"face name too long", OpFaceLoad, {}, longName, 0},
      {"view name too long", OpViewLoad, {0, 0, 0, 0}, longName, 4},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that an earlier refusal cannot satisfy the check below.
    QuitRequested = 0;
    EXPECT_EQ(Op(c.fn, c.values, c.text, c.textIndex), kFlowStop) << c.what;
    EXPECT_NE(QuitRequested, 0u) << c.what;
  }
  for (const Crosshair& c : Crosshairs) EXPECT_EQ(c.on, 0u);
  for (const EffectInstance& in : EffectManager->instance) EXPECT_EQ(in.active, 0u);
}

// A movie name that could leave the folder, or does not fit the save's
// field, and modes outside 0-3 are told to the player and skipped.
TEST_F(EffectOpcodes, MovieRecordsRefuseBadNamesAndModes) {
  // Each case breaks one rule: bad names come with a mode in 0-3, and bad modes with a name that
  // is accepted below.
  const struct {
    i32 mode;
    const char* name;
  } cases[] = {
      {0, "../up.mpg"}, {0, "a\\b.mpg"}, {1, "dir/b.mpg"}, {2, "C:clip.mpg"},
      {3, "thirteen.mpeg"}, {4, "clip.mpg"}, {-1, "clip.mpg"}, {2, ""},
  };
  for (const auto& c : cases) {
    gBoxes = 0;
    MoviePlayMode = 0;
    EXPECT_EQ(Op(OpMovie, {c.mode}, c.name, 1), kFlowYield) << c.name;
    EXPECT_EQ(gBoxes, 1) << c.name;
    EXPECT_EQ(MoviePlayMode, 0u) << c.name;
    EXPECT_EQ(IsMovieOpen(), 0) << c.name;
  }
  EXPECT_TRUE(IsPlainMovieName("clip.mpg"));
  // Twelve characters still fit; "thirteen.mpeg" above has thirteen and is refused.
  EXPECT_TRUE(IsPlainMovieName("twelve_b.mpg"));
  // Unlike the operands in the previous test, a refused movie lets the script go on.
  EXPECT_EQ(QuitRequested, 0u);
}

TEST_F(EffectOpcodes, ViewRecordsKeepTheWindowInsideThePicture) {
  ASSERT_EQ(Op(OpViewLoad, {10, 20, 0, 0}, "view", 4), kFlowContinue);
  EXPECT_EQ(ViewState.on, 1u);
  // Left edge 10 plus the picture's width of 200.
  EXPECT_EQ(ViewState.dst.right, 210);
  // Four cases have one negative operand each. The last is positive throughout but reaches 150 +
  // 60 = 210, past the width of 200.
  const std::vector<i32> bad[] = {{-1, 0, 50, 50}, {0, -1, 50, 50}, {0, 0, -5, 50}, {0, 0, 50, -5}, {150, 0, 60, 50}};
  for (const auto& v : bad) {
    // A refused rectangle turns the view off, so it is turned on again before each case.
    ViewState.on = 1;
    gBoxes = 0;
    EXPECT_EQ(Op(OpViewRect, v), kFlowContinue);
    EXPECT_EQ(ViewState.on, 0u);
    EXPECT_EQ(gBoxes, 1);
  }
  ViewState.on = 1;
  ASSERT_EQ(Op(OpViewRect, {10, 10, 100, 50}), kFlowContinue);
  EXPECT_EQ(ViewState.on, 1u);
  // Skipping with the fast mode 2: the move is done at once, no wait on nothing.
  MessageState.skip = 1;
  EXPECT_EQ(Op(OpViewMove, {40, 0, 900, 0, 2, 0, 0}), kFlowYield);
  EXPECT_EQ(ViewState.tween2On, 0u);
  // The operand 40 is an offset, not a target: 10 + 40 = 50.
  EXPECT_EQ(ViewState.dst.left, 50);
}

TEST_F(EffectOpcodes, ScreenEffectRowJitterTable) {
  for (i32 p0 : {-300, -3, 0, 4}) {
    EXPECT_EQ(Op(OpScreenEffect, {5, -1, p0, 0, 0, 0, 0}), kFlowContinue) << p0;
    EXPECT_EQ(ScreenEffectState.kind, 5) << p0;
    u32 sum = 0;
    for (u32 v : ScreenEffectState.table) {
      // The entries are unsigned, so a negative jitter value would wrap to a huge number and fail
      // here too.
      EXPECT_LE(v, 254u);
      sum += v;
    }
    if (p0 == 0) {
      EXPECT_EQ(sum, 0u);
    }
  }
  // The fixture does not reset this block, so the test does.
  ScreenEffectState = ScreenEffectStateBlock{};
}

// While skipping: a start with skip mode 0 shows nothing, skip mode 2 shows
// the last step at once; a stop ends the instance at once.
TEST_F(EffectOpcodes, EffectRecordsWhileSkipping) {
  ASSERT_EQ(Op(OpEffectLoad, {1, 0}, "spark", 2), kFlowContinue);
  MessageState.skip = 1;
  ASSERT_EQ(Op(OpEffectStart, {1, 3, 0, 0, 0, 0}), kFlowContinue);
  EXPECT_EQ(EffectManager->instance[3].active, 0u);
  ASSERT_EQ(Op(OpEffectStart, {1, 3, 0, 0, 0, 2}), kFlowContinue);
  EXPECT_EQ(EffectManager->instance[3].hold, 1u);
  EXPECT_EQ(EffectManager->instance[3].step, 1);
  // The 5000 does not delay the end while skipping. The instance goes inactive at once, but
  // erasePending stays set.
  ASSERT_EQ(Op(OpEffectStop, {3, 1, 5000}), kFlowContinue);
  EXPECT_EQ(EffectManager->instance[3].active, 0u);
  EXPECT_EQ(EffectManager->instance[3].erasePending, 1u);
}

TEST_F(EffectOpcodes, CaptionRecords) {
  strcpy(ChapterTitle, "Chapter");
  ASSERT_EQ(Op(OpChapterShow, {}), kFlowContinue);
  ASSERT_EQ(Op(OpClockCaption, {9, 30}), kFlowContinue);
  EXPECT_STREQ(Captions[kCaptionChapter].text, "Chapter");
  EXPECT_EQ(Captions[kCaptionClock].on, 1u);
  EXPECT_EQ(Captions[kCaptionClock].x, 482);
  ASSERT_EQ(Op(OpCaptionTimers, {}), kFlowContinue);
  EXPECT_TRUE(Captions[kCaptionChapter].fade.active);
  MessageState.readSkip = 1;
  // The same record that started a fade above now turns both captions off at once.
  ASSERT_EQ(Op(OpCaptionTimers, {}), kFlowContinue);
  EXPECT_EQ(Captions[kCaptionChapter].on + Captions[kCaptionClock].on, 0u);
  memset(ChapterTitle, 0, sizeof ChapterTitle);
}

TEST_F(EffectOpcodes, TickerRecordPlacesAndCutsItsText) {
  const std::string text(400, 'n');
  ASSERT_EQ(Op(OpTicker, {40, 600, 10, 12, 20, 2, 0, 800}, text.c_str(), 8), kFlowContinue);
  EXPECT_EQ(Ticker->x, 40);
  EXPECT_EQ(Ticker->y, 600);
  EXPECT_EQ(Ticker->active, 1u);
  // The 400 characters are cut to 255, leaving room for the terminating zero in 256 bytes.
  EXPECT_EQ(strlen(Ticker->text), 255u);
  EXPECT_EQ(Ticker->colour, 15u);
  EXPECT_EQ(Ticker->width, 800);
  ASSERT_EQ(Op(OpTickerStop, {}), kFlowContinue);
  EXPECT_EQ(Ticker->active, 0u);
}

}  // namespace
