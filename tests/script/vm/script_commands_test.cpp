// The flow, variable, timer and system commands: main paths and errors.
#include <gtest/gtest.h>

#include <cstring>

#include "state/message_state.h"
#include "state/user_settings.h"
#include "screens/auto_save.h"
#include "state/keyword_flags.h"
#include "state/system_ui_flags.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_file.h"
#include "state/shell_state.h"
#include "shell/string_table.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_opcodes.h"
#include "screens/game_tick.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "script_fixture.h"

namespace {

class Commands : public ScriptTest {
 protected:
  // Assembles the text as script "s" in the test's folder and loads it. The assertion returns from
  // this helper alone, so the calling test still goes on to its next line when a load fails.
  void Load(const std::string& text) {
    WriteScript("s", text);
    ASSERT_EQ(LoadScript("s"), 1);
  }
};

// Narrowed to 16 signed bits, so that a variable holding 0x8000 compares as -32768 in the
// expectations.
i16 Var(int i) { return i16(GetScriptVar(i)); }

// Op 1 sets, 2 adds, 3 subtracts and 5 takes the remainder with the sign of the left side, so -7
// by 3 gives -1, while a divisor of 0 leaves the 7 alone. A third number of 1 makes the operand a
// variable index: variable 5 holds 9, so op 4 reads variable 9 and copies its 42.
TEST_F(Commands, VariableOperationsWrapAndCompareSigned) {
  struct Case {
    const char* text;
    int var;
    i16 expect;
  } cases[] = {
      {"  var 1, 1, 0, 32767\n  var 2, 1, 0, 1\n", 1, -32768},
      {"  var 1, 1, 0, -32768\n  var 3, 1, 0, 1\n", 1, 32767},
      {"  var 1, 1, 0, -7\n  var 5, 1, 0, 3\n", 1, -1},
      {"  var 1, 1, 0, 7\n  var 5, 1, 0, 0\n", 1, 7},
      {"  var 1, 1, 0, 7\n  var 6, 1, 0, 1\n", 1, 0},
      {"  var 1, 1, 0, 7\n  var 6, 1, 0, 0\n", 1, 7},
      {"  var 1, 5, 0, 9\n  var 1, 9, 0, 42\n  var 4, 3, 1, 5\n", 3, 42},  // indirect copy
      {"  var 1, 9, 0, 42\n  var 4, 3, 0, 9\n", 3, 42},
      {"  var 1, 5, 0, 5000\n  var 4, 3, 1, 5\n", 3, 0},  // indirect source out of range reads 0
      {"  var 1, 3000, 0, 1\n  var 4, 2, 0, 3000\n", 2, 0},  // writes out of range are ignored
      {"  var 1, 4, 0, 3\n  var 2, 1, 1, 4\n", 1, 3},  // operand from a variable
      {"  var 1, 1, 0, 3\n  var 9, 1, 0, 5\n", 1, 3},  // unknown op does nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The variables are global and outlive a row. Without the reset, a row that expects 0 could
    // read what an earlier row left behind.
    ResetScriptEngine();
    Load(std::string(c.text) + "  yield\n");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Var(c.var), c.expect);
  }
}

// Op 0 clears variables 10 and 930 but not 1000 or 2999, and also drops skipping and the slot's
// play time. The values are seeded between Load and Run, so that they are in place when the record
// executes.
TEST_F(Commands, ClearLocalsKeepsGlobalsAndRedrawsOnEngineVariables) {
  Load("  var 0, 0, 0, 0\n  yield\n");
  SetScriptVar(10, 5);
  // Has to be nonzero before the run: the new page expected at the end comes from the clear
  // changing this variable from 1 to 0.
  SetScriptVar(kVarFaceRedraw, 1);
  SetScriptVar(1000, 6);
  SetScriptVar(2999, 7);
  MessageState.skip = 1;
  PlayTime.slotMs = 500;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Var(10), 0);
  EXPECT_EQ(Var(930), 0);
  EXPECT_EQ(Var(1000), 6);
  EXPECT_EQ(Var(2999), 7);
  EXPECT_EQ(MessageState.skip, 0u);
  EXPECT_EQ(PlayTime.slotMs, 0u);
  EXPECT_EQ(MessageState.newPage, 1u);  // 930 changed
}

// The operands are start, count and value. From 2997 with a count of 5, the indices 2997 to 2999
// are written and 3000 is refused with a box. A count of zero or less writes nothing and is no
// error.
TEST_F(Commands, FillStopsAtTheFirstIndexOutsideTheVariables) {
  struct Case {
    const char* text;
    // The pair 0, -1 is an empty range, for the rows in which no variable may change.
    int firstKept, lastKept;  // written range, inclusive
    bool box;
  } cases[] = {
      {"  fill 10, 3, 7\n", 10, 12, false},
      {"  fill 10, 0, 7\n", 0, -1, false},
      {"  fill 10, -4, 7\n", 0, -1, false},
      {"  fill -2, 5, 7\n", 0, -1, true},       // refused at once
      {"  fill 2997, 5, 7\n", 2997, 2999, true},  // earlier writes stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetScriptEngine();
    Load(std::string(c.text) + "  var 1, 1, 0, 1\n  yield\n");
    EXPECT_EQ(Run(), 1);
    // Starts at 2 because variable 1 is the marker that the record after the fill sets.
    for (int i = 2; i < kScriptVariableCount; ++i) {
      EXPECT_EQ(Var(i), (i >= c.firstKept && i <= c.lastKept) ? 7 : 0) << i;
    }
    EXPECT_EQ(Var(1), 1);  // the script goes on after the record
    ASSERT_EQ(Boxes().size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(Boxes()[0].text, "変更不可能な変数を初期化しようとしています");
    }
  }
}

// The title shows without its ruby markup, and the message on screen keeps its
// own ruby.
TEST_F(Commands, ChapterTitleLosesItsRubyAndLeavesTheMessagesRuby) {
  // This entry stands in for the ruby of a message on screen. If parsing the title's {ab:xy} wrote
  // to this table, the count or the position 7 would change.
  MessageState.RubyTable.count = 1;
  MessageState.RubyTable.entries[0].position = 7;
  Load("  chapter \"{ab:xy}cd\"\n  yield\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_STREQ(ChapterTitle, "abcd");
  EXPECT_EQ(MessageState.RubyTable.count, 1u);
  EXPECT_EQ(MessageState.RubyTable.entries[0].position, 7u);
  std::memset(&MessageState.RubyTable, 0, sizeof MessageState.RubyTable);
}

// Opcode 0e locks the player out: typing falls back to the standard speed.
TEST_F(Commands, InputLockHoldsTheMessageSpeed) {
  // Differs from the locked speed of 2, so the lock has a visible effect; the second run shows
  // that unlocking brings the 4 back.
  GameSettings.MsgSpeed = 4;
  Load("  input_lock 1\n  yield\n  input_lock 0\n  yield\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(ScriptInputLocked(), 1u);
  EXPECT_EQ(GetMessageSpeed(), 2u);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(GetMessageSpeed(), 4u);
  // ResetScriptEngine does not write to GameSettings, so a changed setting has to be put back by
  // the test itself.
  GameSettings.MsgSpeed = 2;
}

// The limit counts bytes. The title that is too long comes second, so the test also shows that a
// refusal empties the title instead of keeping the earlier one or a cut copy, and that the run
// still returns 1.
TEST_F(Commands, ChapterTitleOfSixtyEightBytesFitsAndSixtyNineIsRefused) {
  std::string fits(68, 'a'), tooLong(69, 'b');
  Load("  chapter \"" + fits + "\"\n  yield\n  chapter \"" + tooLong + "\"\n  yield\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(std::string(ChapterTitle), fits);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(ChapterTitle[0], 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "章タイトルが長すぎます");
  EXPECT_EQ(Boxes()[0].type, kMessageBoxError);
}

// One run passes through all the commands up to the first yield, so their order matters:
// skip_state copies readSkip into variable 5 while it is still 1, though readSkip is 0 by the end
// of that run. Switch operands are reduced to 0 or 1, as the 2 for bg_scroll_input and the 5 for
// menu_lock show.
TEST_F(Commands, EngineStateAndSwitches) {
  Load("  engine_state 0\n  skip_state 5\n  scene 300\n  input_lock 1\n"
       "  bg_scroll_input 2\n  keyword_known 3\n  keyword_known 4\n  keyword_known 999\n  menu_lock 5\n"
       "  auto_save\n  nop 9\n  yield\n  input_lock 0\n  menu_lock 0\n  yield\n");
  GameSettings.SysVoice = 3;
  MessageState.readSkip = 1;
  AutoModeState.autoMode = 1;
  // A keyword already at 2 must not fall back to 1 when the script makes it known again, whereas
  // keyword 3 rises from 0 to 1. Number 999 must not stop the run.
  KeywordReadFlags[4] = 2;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Var(931), 3);
  EXPECT_EQ(Var(933), 0);
  EXPECT_EQ(Var(5), 1);
  EXPECT_EQ(MessageState.SceneNumber, 300u);
  EXPECT_EQ(SystemUiFlags.InputLocked, 1u);
  EXPECT_EQ(MessageState.readSkip, 0u);
  EXPECT_EQ(AutoModeState.autoMode, 0u);
  EXPECT_EQ(BackgroundScroll, 1u);
  EXPECT_EQ(KeywordReadFlags[3], 1);
  EXPECT_EQ(KeywordReadFlags[4], 2);
  EXPECT_EQ(SystemUiFlags.MenusDisabled, 1u);
  EXPECT_EQ(AutoSaveRequested, 1u);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(SystemUiFlags.InputLocked, 0u);
  EXPECT_EQ(SystemUiFlags.MenusDisabled, 0u);
  GameSettings.SysVoice = 0;
}

TEST_F(Commands, EffectStateReadsWhileAKeepWindowTweenRuns) {
  Load("  effect_state 0\n  yield\n");
  PlaneTweenState.on = 1;
  PlaneTweenState.keepWindow = 1;  // the gate lets this command through
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Var(956), 0);
  EXPECT_EQ(Var(957), 1);
}

TEST_F(Commands, AutoSaveIsNotRequestedInReplayMode) {
  Load("  auto_save\n  yield\n");
  SetScriptVar(kVarReplayMode, 1);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(AutoSaveRequested, 0u);
}

// Quitting at once leaves ip on end_game at 0. When the player is asked first, ip has already
// moved to 1, so a later run continues with the record behind it.
TEST_F(Commands, EndOfGameQuitsOrAsksAndResumesRightAfterTheOpcode) {
  Load("  end_game\n  var 1, 1, 0, 5\n  yield\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(QuitRequested, 1u);
  EXPECT_EQ(ScriptState.ip, 0u);

  ResetScriptEngine();
  Load("  end_game\n  var 1, 1, 0, 5\n  yield\n");
  SetScriptVar(kVarAskBeforeQuit, 1);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(QuitRequested, 0u);
  EXPECT_EQ(SystemUiFlags.Quit, 1u);
  EXPECT_EQ(ScriptState.ip, 1u);
  // The answer "no": the script goes on with the next record, not a padding byte.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Var(1), 5);
}

// Each command must end the run with ip just past its own record: 2 without an operand, 3 for
// yield_e6 with one. Variable 1 staying 0 proves that the next record has not run yet.
TEST_F(Commands, ScreensOpenedByTheScriptEndTheFrame) {
  struct Case {
    const char* text;
    u32 ip;
  } cases[] = {{"  load_screen\n", 2}, {"  save_screen\n", 2}, {"  backlog_screen\n", 2},
               {"  config_screen\n", 2}, {"  quick_load\n", 2},  {"  ask_quit\n", 2},
               {"  yield_e6 0\n", 3},    {"  yield\n", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetScriptEngine();
    Load(std::string(c.text) + "  var 1, 1, 0, 5\n  yield\n");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ScriptState.ip, c.ip);
    EXPECT_EQ(Var(1), 0);
  }
  ResetScriptEngine();
  Load("  save_screen\n  yield\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(SystemUiFlags.SaveLoadOpenedByScript, 1u);
  ResetScriptEngine();
  Load("  load_screen\n  yield\n");
  // With this variable set, the same kind of command leaves the opened-by-script flag at 0.
  SetScriptVar(kVarScreensNotByScript, 1);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(SystemUiFlags.SaveLoadOpenedByScript, 0u);
}

// None of the first three commands ends the frame, so a single run gets as far as setting variable
// 1.
TEST_F(Commands, QuickSaveContinuesAndBacklogClearStopsAutoMode) {
  Load("  quick_save\n  backlog_clear\n  save_flags\n  var 1, 1, 0, 5\n  yield\n");
  AutoModeState.autoMode = 1;
  MessageState.skip = 1;
  SetScriptVar(kVarAnySaveExists, 9);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Var(1), 5);
  EXPECT_EQ(AutoModeState.autoMode, 0u);
  EXPECT_EQ(MessageState.skip, 0u);
  EXPECT_EQ(Var(40), 0);
  EXPECT_EQ(SystemUiFlags.ThumbnailValid, 0u);
}

// Expiry is decided in TickGameState, so each step ticks first and then runs at the same time. The
// operand is in tenths of a second: 30 started at 1015 lasts 3000 ms, so the wait holds at 4014
// and ends at 4015.
TEST_F(Commands, ScriptTimerAndTimedPauseAgainstTheClock) {
  Load("  timer_start 0\n  timer_check 1\n  yield\n  timer_check 2\n  timer_start 30\n  wait_timer 0\n"
       "  timer_check 3\n  yield\n");
  EXPECT_EQ(Run(1000), 1);
  EXPECT_EQ(Var(1), 0);  // right after the start it has not expired
  TickGameState(15, 1015);
  EXPECT_EQ(Run(1015), 1);
  EXPECT_EQ(Var(2), 1);  // 0 tenths expires on the next tick
  EXPECT_EQ(ScriptTimer.waiting, 1u);
  TickGameState(15, 4014);
  EXPECT_EQ(Run(4014), 1);
  EXPECT_EQ(ScriptState.ip, 19u);  // held at the record after the wait
  TickGameState(15, 4015);
  EXPECT_EQ(ScriptTimer.waiting, 0u);
  EXPECT_EQ(Run(4015), 1);
  EXPECT_EQ(Var(3), 1);
}

// Auto mode ends a key-waiting message after the step's wait per byte times
// its length plus a base; the slowest step (0) never ends a long text, however
// long the wait (computed in 32 bits it wrapped and ended it after days).
TEST_F(Commands, AutoModeWaitsTheWholeTimeEvenForLongTexts) {
  // In the third row the full wait is 5,033,164,575 ms, which cut to 32 bits would be 738,197,279.
  // The elapsed 738,197,300 lies just beyond that, so a wrapped sum would end the message there.
  struct Case {
    u32 step, length, elapsed;
    bool ends;
  } cases[] = {
      {1, 10, 139, false}, {1, 10, 140, true},  // 7 ms a byte and 70
      {0, 300, 738197300, false},               // past the 32-bit wrap of 16,777,215 x 300 + 75
      {0, 300, 0xFFFFFFF0u, false},
  };
  for (const Case& c : cases) {
    GameSettings.AutoMsg = c.step;
    AutoModeState = AutoModeStateBlock{};
    AutoModeState.autoMode = 1;
    AutoModeState.clickWaitStarted = 1;
    AutoModeState.clickWaitStart = 1000;
    AutoModeState.textLength = c.length;
    // Set again for each row, because a row that ends the message clears waiting.
    MessageState.keyWait = MessageState.waiting = MessageState.active = 1;
    TickGameState(15, 1000 + c.elapsed);
    EXPECT_EQ(MessageState.waiting == 0, c.ends) << c.step << " " << c.length << " " << c.elapsed;
  }
  AutoModeState = AutoModeStateBlock{};
  MessageState.keyWait = MessageState.waiting = MessageState.active = 0;
}

// Both waits must go by elapsed time, not by comparing clock values. The pause starts at start +
// 3000 and ends at start + 5000, which wraps to 904; the unsigned difference is still 2000. The
// pause operand is in milliseconds, unlike the tenths of timer_start.
TEST_F(Commands, TimersSurviveTheClockWrap) {
  Load("  timer_start 30\n  wait_timer 0\n  pause 2000\n  var 1, 1, 0, 1\n  yield\n");
  u32 start = 0xFFFFF000u;  // 4096 ms before the wrap
  EXPECT_EQ(Run(start), 1);
  TickGameState(15, start + 1000);
  EXPECT_EQ(ScriptTimer.waiting, 1u);
  TickGameState(15, start + 2999);
  EXPECT_EQ(ScriptTimer.waiting, 1u);
  TickGameState(15, start + 3000);
  EXPECT_EQ(ScriptTimer.waiting, 0u);
  EXPECT_EQ(Run(start + 3000), 1);
  EXPECT_EQ(TimedPause.on, 1u);
  TickGameState(15, start + 4999);  // past the wrap
  EXPECT_EQ(TimedPause.on, 1u);
  TickGameState(15, start + 5000);
  EXPECT_EQ(TimedPause.on, 0u);
  EXPECT_EQ(Run(start + 5000), 1);
  EXPECT_EQ(Var(1), 1);
}

// While skipping, the wait with flag 1 and the pause both fall through within the same run, and
// the timer is stopped. The script needs no yield, since the last wait ends the frame.
TEST_F(Commands, SkippingCancelsWaitsAndPauses) {
  Load("  timer_start 50\n  wait_timer 1\n  pause 500\n  var 1, 1, 0, 1\n  wait_timer 0\n  var 2, 1, 0, 1\n");
  MessageState.skip = 1;
  EXPECT_EQ(Run(100), 1);
  EXPECT_EQ(ScriptTimer.running, 0u);
  EXPECT_EQ(TimedPause.on, 0u);
  EXPECT_EQ(Var(1), 1);
  EXPECT_EQ(Var(2), 0);  // a wait without the skippable flag still ends the frame
}

TEST_F(Commands, TimedPauseOfLengthZeroLastsUntilAutoModeTime) {
  Load("  pause 0\n  yield\n");
  EXPECT_EQ(Run(100), 1);
  EXPECT_EQ(TimedPause.on, 1u);
  TickGameState(15, 100000);
  EXPECT_EQ(TimedPause.on, 1u);  // outside auto mode only a click ends it
  AutoModeState.autoMode = 1;
  GameSettings.AutoMsg = 7;
  // This time is earlier than the previous tick's 100000, which works because the pause is
  // measured from its own start at 100. At step 7 it lasts 5 x 55 = 275 ms, so it holds at 374 and
  // ends at 375.
  TickGameState(15, 100 + 5 * 55 - 1);
  EXPECT_EQ(TimedPause.on, 1u);
  TickGameState(15, 100 + 5 * 55);
  EXPECT_EQ(TimedPause.on, 0u);
  GameSettings.AutoMsg = 0;
}

// A plain TEST has no SetUp or TearDown, so it resets the engine itself at both ends, to keep its
// flags from reaching other tests.
TEST(Tick, AutoModeAdvancesAKeyWaitAfterItsTime) {
  ResetScriptEngine();
  GameSettings.AutoMsg = 7;
  // Auto mode is on and the wait has started, with 40 bytes of text and a start time of 1000. At
  // step 7 that gives 2750 ms.
  AutoModeState = {1, 1, 40, 1000};
  MessageState.keyWait = 1;
  MessageState.waiting = 1;
  MessageState.active = 1;
  TickGameState(15, 1000 + 2749);
  EXPECT_EQ(MessageState.waiting, 1u);
  TickGameState(15, 1000 + 2750);
  EXPECT_EQ(MessageState.waiting, 0u);
  EXPECT_EQ(MessageState.active, 0u);
  // Step 0 never advances a message with text.
  GameSettings.AutoMsg = 0;
  MessageState.waiting = 1;
  TickGameState(15, 1000 + 100000000);
  EXPECT_EQ(MessageState.waiting, 1u);
  ResetScriptEngine();
}

TEST(Tick, ClickWaitIconStepsOnlyWithoutDialogs) {
  ResetScriptEngine();
  // ResetScriptEngine has no line for this icon, so the test sets its starting value here.
  ClickWaitIcon = {7, 0};
  TickGameState(15, 301);
  EXPECT_EQ(ClickWaitIcon.frame, 0u);
  // With the dialog open the tick at 700 leaves the frame alone; one millisecond later, with it
  // closed, the frame moves to 1.
  YesNoOpen = 1;
  TickGameState(15, 700);
  EXPECT_EQ(ClickWaitIcon.frame, 0u);
  YesNoOpen = 0;
  TickGameState(15, 701);
  EXPECT_EQ(ClickWaitIcon.frame, 1u);
  ResetScriptEngine();
}

}  // namespace
