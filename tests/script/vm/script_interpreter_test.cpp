// The interpreter's frame: gates, conditionals, LastOpcode, error exits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "state/message_state.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/movie/movie_player.h"
#include "state/system_ui_flags.h"
#include "script/stage/effect_opcodes.h"
#include "script/stage/plane_anim.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "state/shell_state.h"
#include "shell/string_table.h"
#include "screens/script_opcode_table.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "script_fixture.h"

namespace {

class Interpreter : public ScriptTest {
 protected:
  void Load(const std::string& text) {
    WriteScript("s", text);
    ASSERT_EQ(LoadScript("s"), 1);
  }
};

i16 Var(int i) { return i16(GetScriptVar(i)); }

TEST_F(Interpreter, NothingLoadedDoesNothing) {
  EXPECT_EQ(RunScript(0, 0), 0);
  EXPECT_TRUE(Boxes().empty());
}

int gSeCalls, gAnimCalls;

TEST_F(Interpreter, EveryWaitHoldsTheScriptAndTheFirstTwoProbesAlwaysRun) {
  struct Wait {
    const char* name;
    void (*set)();
  } waits[] = {
      {"se", [] { ScriptGateSeProbe = [] { ++gSeCalls; return 1; }; }},
      {"anim", [] { ScriptGateAnimProbe = [] { ++gAnimCalls; return true; }; }},
      {"movie", [] { MoviePlayMode = 2; }},
      {"effect", [] { ScreenEffectState.kind = 1, ScreenEffectState.repeats = 1; }},
      {"view", [] { ViewState.tween2On = 1; }},
      {"config", [] { ConfigOpen = 1; }},
      {"load", [] { SystemUiFlags.LoadScreenOpen = 1; }},
      {"yesno", [] { YesNoOpen = 1; }},
      {"pause", [] { TimedPause.on = 1; }},
      {"timer", [] { ScriptTimer.waiting = 1; }},
      {"choice", [] { ChoiceMenu.open = 1; }},
      {"transition", [] { TransitionState.on = 1; }},
      {"pageEnd", [] { MessageState.pageEndQueued = 1; }},
      {"message", [] { MessageState.waiting = 1; }},
      {"shortcut", [] { SystemUiFlags.ShortcutOpen = 1; }},
      {"returning", [] { ReturningToGame = 1; }},
      {"backlog", [] { BacklogScriptMode = 1; }},
      {"dictionary", [] { DictionaryOpen = 1; }},
      {"motion", [] { PlaneMotionState.on = 1; }},
      {"tween", [] { PlaneTweenState.on = 1; }},
      {"novelFade", [] { NovelPageState.modeSwitchFading = 1, MessageWindowState.animating = 1; }},
  };
  for (const Wait& w : waits) {
    SCOPED_TRACE(w.name);
    ResetScriptEngine();
    Load("  if eq, 1, 0, @x\nx:\n  var 1, 1, 0, 9\n  yield\n");
    int se = 0, anim = 0;
    gSeCalls = gAnimCalls = 0;
    ScriptGateSeProbe = [] { ++gSeCalls; return 0; };
    ScriptGateAnimProbe = [] { ++gAnimCalls; return false; };
    w.set();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ScriptState.ip, 0u);  // not even the conditional ran
    EXPECT_EQ(Var(1), 0);
    se = gSeCalls;
    anim = gAnimCalls;
    EXPECT_EQ(se, 1);
    EXPECT_EQ(anim, 1);
  }
  // A screen effect that is ending (repeats 0) does not hold the script.
  ResetScriptEngine();
  Load("  var 1, 1, 0, 9\n  yield\n");
  ScreenEffectState.kind = 3;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Var(1), 9);
}

TEST_F(Interpreter, EffectGateStopsOutsideItsTableButNotConditionalChains) {
  // A keep-window plane motion lets conditionals, variables and jumps through,
  // and stops at the first command outside its table.
  Load("  if eq, 5, 0, @a\n  if ne, 5, 0, @a\na:\n  var 1, 1, 0, 3\n  scene 4\n  yield\n");
  PlaneMotionState.on = 1;
  PlaneMotionState.keepWindow = 1;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Var(1), 3);
  EXPECT_EQ(ScriptState.ip, 30u);  // at "scene"
  EXPECT_EQ(MessageState.SceneNumber, 0u);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(ScriptState.ip, 30u);
  PlaneMotionState.on = 0;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(MessageState.SceneNumber, 4u);
}

TEST_F(Interpreter, ConditionalsCompareSignedWithEveryKind) {
  struct Case {
    const char* cmp;
    i16 left, right;
    bool taken;  // comparison true: the next record runs
  } cases[] = {
      {"ge", 3, 3, true},   {"ge", -1, 0, false}, {"le", -1, 0, true},  {"le", 1, 0, false},
      {"eq", 7, 7, true},   {"eq", 7, 8, false},  {"ne", 7, 8, true},   {"ne", -1, -1, false},
      {"gt", 0, -32768, true}, {"gt", -1, 0, false}, {"lt", -1, 0, true}, {"lt", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cmp) + " " + std::to_string(c.left) + " " + std::to_string(c.right));
    ResetScriptEngine();
    // Both plain operand and variable operand forms.
    Load(std::string("  if ") + c.cmp + ", 10, " + std::to_string(c.right) + ", @no\n  var 1, 1, 0, 1\nno:\n" +
         "  if " + c.cmp + ".var, 10, 11, @no2\n  var 1, 2, 0, 1\nno2:\n  yield\n");
    SetScriptVar(10, u16(c.left));
    SetScriptVar(11, u16(c.right));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Var(1), c.taken ? 1 : 0);
    EXPECT_EQ(Var(2), c.taken ? 1 : 0);
  }
}

TEST_F(Interpreter, LastOpcodeSkipsTheSecondVoiceAndConditionals) {
  static u8 seenAtMessage;
  OverrideScriptOpcodeHandler(0x23, [](const ScriptRecord& r, const ScriptContext&) { ScriptState.ip = r.end; return kFlowContinue; });
  OverrideScriptOpcodeHandler(0x27, [](const ScriptRecord& r, const ScriptContext&) { ScriptState.ip = r.end; return kFlowContinue; });
  OverrideScriptOpcodeHandler(0x41, [](const ScriptRecord& r, const ScriptContext&) {
    seenAtMessage = LastOpcode;
    ScriptState.ip = r.end;
    return kFlowYield;
  });
  Load("  voice 0, 0, 0, 0, 0, 0, \"v1\"\n  voice2 0, 0, 0, 0, 0, 0, \"v2\"\n  msg 1, 0, 0, \"hi\"\n"
       "  if eq, 1, 0, @x\nx:\n  yield\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(seenAtMessage, 0x23);
  EXPECT_EQ(LastOpcode, 0x41);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(LastOpcode, 0x08);
  for (u8 op : {0x23, 0x27, 0x41}) OverrideScriptOpcodeHandler(op, nullptr);
}

// A record that waits by yielding without being consumed has not run yet: the
// voice before a message that waits for the window still counts as just
// before it when the message runs again.
TEST_F(Interpreter, ARecordThatYieldsWithoutBeingConsumedIsNotTheLastOpcode) {
  static u8 seenAtMessage;
  static int waits;
  waits = 1;
  OverrideScriptOpcodeHandler(0x23, [](const ScriptRecord& r, const ScriptContext&) { ScriptState.ip = r.end; return kFlowContinue; });
  OverrideScriptOpcodeHandler(0x42, [](const ScriptRecord& r, const ScriptContext&) {
    if (waits-- > 0) return kFlowYield;
    seenAtMessage = LastOpcode;
    ScriptState.ip = r.end;
    return kFlowYield;
  });
  Load("  voice 0, 0, 0, 0, 0, 0, \"v1\"\n  say 1, 0, 0, 0, \"A\", \"hi\"\n  yield\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(LastOpcode, 0x23);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(seenAtMessage, 0x23);
  EXPECT_EQ(LastOpcode, 0x42);
  for (u8 op : {0x23, 0x42}) OverrideScriptOpcodeHandler(op, nullptr);
}

TEST_F(Interpreter, UnrecognisedCommandQuitsOrWaitsForTheTransitionShowingTheBoxOnce) {
  // A record of no operands that has no handler in the record list yet is an
  // unrecognised command (the end record is told apart below).
  std::string unhandled;
  for (int i = 0; i < ScriptRecordLayoutCount() && unhandled.empty(); ++i) {
    const ScriptRecordLayout& l = ScriptRecordLayoutAt(i);
    if (l.opcode != 0xff && l.operands[0] == 0 && l.padded && !ListedScriptOpcodeHandler(l.opcode)) unhandled = l.name;
  }
  // Once every record has its handler only the end record is left to show.
  if (!unhandled.empty()) {
    Load("  var 1, 1, 0, 1\n  " + unhandled + "\n");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(QuitRequested, 1u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "[s]未知のコマンドを検出しました");
    EXPECT_EQ(Boxes()[0].type, kMessageBoxPlain);
    ResetScriptEngine();
  }
  // A transition that a command starts in the same frame keeps the record
  // waiting; met again frame after frame, the box is shown once.
  OverrideScriptOpcodeHandler(0x4a, [](const ScriptRecord& r, const ScriptContext&) {
    TransitionState.on = 1;
    ScriptState.ip = r.end;
    return kFlowContinue;
  });
  Load("  transition 1, 2, 3\n  end\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(ScriptState.ip, 7u);
  EXPECT_EQ(QuitRequested, 0u);
  EXPECT_EQ(Run(), 1);  // the transition holds the script
  TransitionState.on = 0;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(QuitRequested, 1u);
  OverrideScriptOpcodeHandler(0x4a, nullptr);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "[s]スクリプト終端を検出しました");
}

TEST_F(Interpreter, CorruptBodiesAndEndlessLoopsAreReportedNotRun) {
  struct Case {
    const char* name;
    std::vector<u8> body;
  } cases[] = {
      {"string without NUL", {0x09, 'a', 'b'}},
      {"cut fixed record", {0x0d, 1, 0, 2}},
      {"jump past the body", {0x06, 0xff, 0, 0, 0}},
      {"skip before the body", {0x01, 0x03, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x80, 0}},
      {"runs off the end", {0x03, 1, 1, 0, 0, 5, 0, 0}},
      {"endless loop", {0x06, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScriptEngine();
    ScriptRecordLimit = 1000;
    std::vector<u8> file = MakeScriptFile(c.body);
    ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/bad.zsr", file.data(), file.size()));
    ASSERT_EQ(LoadScript("bad"), 1);
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "不明なエラーが発生しました");
    EXPECT_EQ(QuitRequested, 1u);
  }
}

}  // namespace

namespace {

// Waits nothing could ever end are not started: a stop-and-wait on a
// sequence that has ended or on a plane that is not shown, and a pan or a
// move of a view that is off (which lands at its end at once), let the
// script go on. Frames of the fixed-step clock: the tick, the view's step,
// the interpreter.
TEST_F(Interpreter, WaitsNothingCouldEndLetTheScriptGoOn) {
  auto view = [] {
    ViewState.on = 0;
    ViewState.full = Rect{0, 0, 800, 600};
    ViewState.src = ViewState.dst = Rect{0, 0, 400, 300};
  };
  struct Case {
    const char* what;
    std::function<void()> stage;
    const char* record;
    Rect viewSource, viewPlace;  // where the view ends (cases of the view)
  } cases[] = {
      {"stop of a sequence that has ended",
       [] {
         StagePlanes[2].present = 1;
         PlaneAnims[2].states[3].heldAtEnd = 1;
       },
       "anim_stop 2, 3, 1", {}, {}},
      {"stop of a sequence of a plane not shown", [] { PlaneAnims[4].states[1].active = 1; }, "anim_stop 4, 1, 1", {}, {}},
      {"pan of a view that is off", view, "view_pan 300, 200, 3000", Rect{300, 200, 700, 500}, Rect{0, 0, 400, 300}},
      {"move of a view that is off", view, "view_move 100, 50, 3000, 0, 0, 0, 0", Rect{0, 0, 400, 300},
       Rect{100, 50, 500, 350}},
  };
  HostClockSetFixedStep(15);
  for (const Case& c : cases) {
    ResetScriptEngine();  // the pause the case before ended in
    ScriptGateAnimProbe = IsPlaneAnimationRunning;
    ResetStagePlanes();
    std::memset(PlaneAnims, 0, sizeof PlaneAnims);
    c.stage();
    Load(std::string("  ") + c.record + "\n  var 1, 10, 0, 1\n  pause 30000\n");
    for (int frame = 0; frame < 20 && Var(10) == 0; ++frame) {
      const u32 now = HostTimeMs();
      TickPlaneAnimations(0, now);
      UpdateViewTweens();
      RunScript(now, 0);
      HostClockEndPass();
    }
    EXPECT_EQ(Var(10), 1) << c.what << ": the script holds";
    EXPECT_FALSE(IsPlaneAnimationRunning()) << c.what;
    EXPECT_EQ(ViewState.tween1On | ViewState.tween2On, 0u) << c.what;
    if (c.viewSource.right) {
      auto same = [](const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
      };
      EXPECT_TRUE(same(ViewState.src, c.viewSource)) << c.what << ": the source lands at its end";
      EXPECT_TRUE(same(ViewState.dst, c.viewPlace)) << c.what << ": the place lands at its end";
    }
  }
  // A sequence the tick still steps is waited for.
  ResetScriptEngine();
  ScriptGateAnimProbe = IsPlaneAnimationRunning;
  ResetStagePlanes();
  std::memset(PlaneAnims, 0, sizeof PlaneAnims);
  StagePlanes[1].present = 1;
  PlaneAnims[1].states[0].active = 1;
  Load("  anim_stop 1, 0, 1\n  var 1, 10, 0, 1\n");
  RunScript(HostTimeMs(), 0);
  EXPECT_EQ(PlaneAnims[1].states[0].running, 1u);
  EXPECT_EQ(Var(10), 0);
  ResetStagePlanes();
  std::memset(PlaneAnims, 0, sizeof PlaneAnims);
  HostClockSetFixedStep(0);
}

}  // namespace

namespace {

// A view that goes off while it pans is no longer stepped, so its pan lands
// at its end at once and the script waiting on it goes on: turned off by its
// record, or by a fade-out whose end turns it off. Frames of the fixed-step
// clock: the view's step, then the interpreter.
TEST_F(Interpreter, AViewThatGoesOffMidPanLetsTheScriptGoOn) {
  struct Case {
    const char* what;
    void (*off)();
  } cases[] = {
      {"shown 0",
       [] {
         ScriptRecord rec{};
         rec.end = ScriptState.ip;
         rec.value[0] = 0;
         OpViewShow(rec, ScriptContext{HostTimeMs(), 0});
       }},
      {"a fade-out that ends with the view off", [] { StartViewTween2(0, 0, 150, 0, 0, -1, 150); }},
  };
  HostClockSetFixedStep(15);
  for (const Case& c : cases) {
    ResetScriptEngine();
    ViewState = ViewStateBlock{};
    ViewState.on = 1;
    ViewState.full = Rect{0, 0, 800, 600};
    ViewState.src = ViewState.dst = Rect{0, 0, 400, 300};
    Load("  view_pan 300, 200, 3000\n  var 1, 10, 0, 1\n  pause 30000\n");
    auto frame = [] {
      const u32 now = HostTimeMs();
      if (ViewState.tween1On || ViewState.tween2On) UpdateViewTweens();
      RunScript(now, 0);
      HostClockEndPass();
    };
    for (int k = 0; k < 10; ++k) frame();
    ASSERT_EQ(ViewState.tween1On, 1u) << c.what << ": the pan runs";
    c.off();
    for (int k = 0; k < 20 && Var(10) == 0; ++k) frame();
    EXPECT_EQ(Var(10), 1) << c.what << ": the script holds";
    EXPECT_EQ(ViewState.on | ViewState.tween1On | ViewState.tween2On, 0u) << c.what;
    EXPECT_EQ(ViewState.src.left, 300) << c.what << ": the source lands at its end";
    EXPECT_EQ(ViewState.src.top, 200) << c.what;
  }
  ViewState = ViewStateBlock{};
  HostClockSetFixedStep(0);
}

}  // namespace
