/*
 * Runs the loaded script one frame at a time, from ScriptState.ip until a record ends the frame or
 * an error stops it. RunScript first drops a message that is being skipped, then asks
 * ScriptYieldGate whether some wait holds the script, and only after that decodes records and
 * passes them to their handlers. Handlers move ScriptState.ip themselves, so a record that leaves
 * it in place runs again next frame. LastOpcode and LastReported carry what a later record or
 * frame must know about earlier ones.
 */
#include "script/vm/script_interpreter.h"
#include "script/script_hooks.h"
#include "script/vm/script_opcode_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "state/message_state.h"
#include "platform/movie/movie_player.h"
#include "state/system_ui_flags.h"
#include "script/stage/stage_waits.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_file.h"
#include "platform/graphics/main_window.h"
#include "script/stage/plane_anim.h"
#include "script/vm/script_se_channels.h"
#include "state/shell_state.h"
#include "shell/string_table.h"
#include "script/vm/script_texts.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

// RunScript sets this after a handler returns. Conditionals are run inside RunScript and do not
// touch it: after voice (0x23), if (0x01) and then msg (0x41), the msg handler still finds 0x23
// here.
u8 LastOpcode;

bool VoiceRecordCameBefore() { return LastOpcode == kOpVoice || LastOpcode == kOpVoice2; }

// 0xfe names no record; it stays in the set as it always was.
const u8 EffectGateOpcodes[30] = {
    kOpVar,        kOpWaitTimer, kOpTimerStart, kOpTimerCheck, kOpBgm,      kOpBgmStop,     kOpBgmPosition, kOpVoice,
    kOpVoiceFade,  kOpSe,        kOpSeStop,     kOpVoice2,     kOpSeVolume, kOpSeFade,      kOpBgmVolume,   kOpYield,
    kOpMsg,        kOpMsgAppend, kOpSay,        0xfe,          kOpEffectStart, kOpEffectStop, kOpSeWait,   kOpSeVolumeWait,
    kOpNovelPage,  kOpJump,      kOpIf,         kOpEffectState, kOpMotionDefine, kOpNop};
// Far above what a scene does between two frames; a script that runs this
// many records without yielding is looping and would freeze the program.
u32 ScriptRecordLimit = 200000;

namespace {
// The text goes in as an argument of "%s", so a percent sign in it is shown as it stands and not
// read as a format.
int ShowThroughShell(u32 boxType, const char* caption, const char* text) {
  return ShowMessage(nullptr, boxType, caption, "%s", text);
}
}  // namespace
int (*ScriptGateSeProbe)() = IsAwaitedSePlaying;
bool (*ScriptGateAnimProbe)() = IsPlaneAnimationRunning;
int (*ScriptMessageSink)(u32, const char*, const char*) = ShowThroughShell;

void ShowScriptBox(u32 boxType, const char* text) {
  std::string caption = GetResString(17);
  ScriptMessageSink(boxType, caption.c_str(), text);
}

namespace {

ScriptOpcodeHandler HandlerOverrides[256];

// The position of the last unrecognised-command or end-of-script box, so that
// a record met again while a transition runs does not show it every frame.
struct ReportedRecord {
  bool shown;
  u32 ip;
  char name[kScriptNameBytes];
};
ReportedRecord LastReported;

// Leaves ip on the record. While a transition runs the quit is put off: the yield gate holds the
// script until the transition ends, then the same record is met again, and LastReported keeps the
// box from showing twice before the quit is requested.
ScriptFlow ReportUnrecognised(const char* format) {
  bool same = LastReported.shown && LastReported.ip == ScriptState.ip &&
              std::strncmp(LastReported.name, ScriptState.name, kScriptNameBytes) == 0;
  if (!same) {
    LastReported.shown = true;
    LastReported.ip = ScriptState.ip;
    std::memcpy(LastReported.name, ScriptState.name, kScriptNameBytes);
    char text[256];
    std::snprintf(text, sizeof text, format, ScriptState.name);
    ShowScriptBox(kMessageBoxPlain, text);
  }
  if (!TransitionState.on) RequestQuit(MainWindow);
  return kFlowYield;
}

// The counterpart of the two keepWindow tests in ScriptYieldGate: an effect without keepWindow
// stops the script there, one with it lets the script go on, but only through the records in
// EffectGateOpcodes.
bool EffectHoldsWindow() {
  return (PlaneMotionState.on && PlaneMotionState.keepWindow) || (PlaneTweenState.on && PlaneTweenState.keepWindow);
}

bool EffectGateAllows(u8 opcode) {
  for (u8 op : EffectGateOpcodes)
    if (op == opcode) return true;
  return false;
}

// kind is the low four bits of the conditional's first operand. A first operand of 0x13 means kind
// 3 (equal), with bit 0x10 making the right side a variable.
bool Compare(int kind, i16 left, i16 right) {
  switch (kind) {
    case 1: return left >= right;
    case 2: return left <= right;
    case 3: return left == right;
    case 4: return left != right;
    case 5: return left > right;
    case 6: return left < right;
    default: return true;  // not produced by the compiler: the record falls through
  }
}

// Must run before the yield gate, which holds the script while waiting, pageEnd or pageEndQueued
// is set; clearing them here lets a skipped message go by in the same frame.
void DismissMessageWhileSkipping() {
  if (!(MessageState.skip || MessageState.readSkip) || !MessageState.waiting || !MessageState.typed) return;
  if (ScriptHooks.IsGlyphFadePending()) return;
  // lineCounted makes sure a message adds to the page once. With linesTyped at 2, pageLines grows
  // by 3.
  if (NovelPageState.novelMode && !MessageState.pageEndLatched && !NovelPageState.lineCounted) {
    NovelPageState.pageLines += MessageState.linesTyped + 1;
    NovelPageState.lineCounted = 1;
  }
  MessageState.active = 0;
  MessageState.waiting = 0;
  MessageState.pageEnd = 0;
  MessageState.pageEndQueued = 0;
}

}  // namespace

void OverrideScriptOpcodeHandler(u8 opcode, ScriptOpcodeHandler fn) { HandlerOverrides[opcode] = fn; }

// Null means the record has no handler, which RunScript reports as an unrecognised command.
ScriptOpcodeHandler FindScriptOpcodeHandler(u8 opcode) {
  if (HandlerOverrides[opcode]) return HandlerOverrides[opcode];
  return ScriptHooks.ListedOpcodeHandler(opcode);
}

void ReportScriptError(int kind, const char* name) {
  if (QuitRequested) return;
  char text[256];
  switch (kind) {
    case 1: std::snprintf(text, sizeof text, "%s", GetResString(14)); break;
    case 2: {
      std::string format = GetResString(15);
      // The format is our own string-table text with one %s.
      std::snprintf(text, sizeof text, format.c_str(), name ? name : "");
      break;
    }
    case 3: std::snprintf(text, sizeof text, "%s", GetResString(16)); break;
    default: std::snprintf(text, sizeof text, "%s", GetResString(13)); break;
  }
  ShowScriptBox(kMessageBoxError, text);
}

// The box has to come first: ReportScriptError shows nothing once a quit is requested.
ScriptFlow ReportCorruptScript() {
  ReportScriptError(0, nullptr);
  RequestQuit(MainWindow);
  return kFlowStop;
}

ScriptFlow NextRecord(const ScriptRecord& rec) {
  ScriptState.ip = rec.end;
  return kFlowContinue;
}

ScriptFlow NextRecordYield(const ScriptRecord& rec) {
  ScriptState.ip = rec.end;
  return kFlowYield;
}

// The target is 64-bit so that a backward offset cannot wrap: a record ending at 40 with offset
// -50 gives -10, which is refused. A target equal to bodySize passes here, but RunScript reports
// it before reading a byte.
bool JumpScriptTo(i64 target) {
  if (target < 0 || target > i64(ScriptState.bodySize)) {
    ReportCorruptScript();
    return false;
  }
  ScriptState.ip = u32(target);
  return true;
}

bool ScriptYieldGate() {
  // Both calls run every time: the first also clears awaits that ended.
  bool seAwaited = ScriptGateSeProbe() != 0;
  bool animRunning = ScriptGateAnimProbe();
  if (seAwaited || animRunning) return true;
  if (MoviePlayMode == 1 || MoviePlayMode == 2) return true;
  if (ScreenEffectState.kind != 0 && ScreenEffectState.repeats > 0) return true;
  if (ViewState.tween1On || ViewState.tween2On) return true;
  if (ConfigOpen || SystemUiFlags.SaveScreenOpen || SystemUiFlags.LoadScreenOpen || YesNoOpen) return true;
  if (TimedPause.on || ScriptTimer.waiting) return true;
  if (ChoiceMenu.open) return true;
  if (TransitionState.on) return true;
  if (MessageState.pageEnd || MessageState.pageEndQueued || MessageState.waiting) return true;
  if (SystemUiFlags.ShortcutOpen) return true;
  if (ReturningToGame) return true;
  if (BacklogScriptMode) return true;
  if (DictionaryOpen || KeywordWindowOpen) return true;
  if (PlaneMotionState.on && !PlaneMotionState.keepWindow) return true;
  if (PlaneTweenState.on && !PlaneTweenState.keepWindow) return true;
  if (NovelPageState.modeSwitchFading && MessageWindowState.animating) return true;
  return false;
}

int RunScript(u32 now, i32 skipKeyHeld) {
  if (!ScriptState.buffer) return 0;
  DismissMessageWhileSkipping();
  ScriptHooks.StopLipSyncWhenVoicesEnd();
  if (ScriptYieldGate()) return 1;

  ScriptContext ctx{now, skipKeyHeld};
  static ScriptRecord rec;  // large (choice items); one interpreter, one thread
  u32 budget = ScriptRecordLimit;
  for (;;) {
    // Checked on each turn, since a handler may have replaced the script, and a failed load leaves
    // the buffer null.
    if (!ScriptState.buffer) return 0;
    if (ScriptState.ip >= ScriptState.bodySize) return ReportCorruptScript(), 0;
    u8 opcode = ScriptState.buffer[ScriptState.ip];
    // ip is not moved, so the refused record is tried again each frame until the effect ends.
    if (EffectHoldsWindow() && !EffectGateAllows(opcode)) {
      if (!GetScriptVar(kVarKeepWindow)) ScriptHooks.HideMessageWindow(0);
      return 1;
    }
    // A chain of conditionals runs without passing the effect gate again.
    while (opcode == kOpIf) {
      // Conditionals draw on the same budget as other records, so a loop made only of them is
      // caught too.
      if (budget-- == 0) return ReportCorruptScript(), 0;
      if (!DecodeScriptRecord(ScriptState.buffer, ScriptState.bodySize, ScriptState.ip, &rec))
        return ReportCorruptScript(), 0;
      i16 left = GetScriptVarSigned(rec.value[1]);
      i16 right = (rec.value[0] & 0x10) ? GetScriptVarSigned(i16(rec.value[2])) : i16(rec.value[2]);
      // The offset counts from the end of the record. An 11-byte conditional at 100 with offset 20
      // goes on at 111 when it holds and at 131 when it does not.
      i64 next = rec.end;
      if (!Compare(rec.value[0] & 0x0f, left, right)) next += rec.value[3];
      if (!JumpScriptTo(next)) return 0;
      if (ScriptState.ip >= ScriptState.bodySize) return ReportCorruptScript(), 0;
      opcode = ScriptState.buffer[ScriptState.ip];
    }
    if (budget-- == 0) return ReportCorruptScript(), 0;

    if (opcode == kOpEnd) return ReportUnrecognised(ScriptTextEndOfScript()) == kFlowYield ? 1 : 0;
    ScriptOpcodeHandler fn = FindScriptOpcodeHandler(opcode);
    if (!fn) return ReportUnrecognised(ScriptTextUnknownCommand()) == kFlowYield ? 1 : 0;
    if (!DecodeScriptRecord(ScriptState.buffer, ScriptState.bodySize, ScriptState.ip, &rec))
      return ReportCorruptScript(), 0;
    const u32 at = ScriptState.ip;
    ScriptFlow flow = fn(rec, ctx);
    if (flow == kFlowStop) return 0;
    // A record has run, so the next unrecognised one is new and gets its own box.
    LastReported.shown = false;
    // A record that yields where it stands runs again next frame: it has not
    // run yet, and what came before it still came just before it.
    const bool waitsInPlace = flow == kFlowYield && ScriptState.ip == at;
    if (opcode != kOpVoice2 && !waitsInPlace) LastOpcode = opcode;
    if (flow == kFlowYield) return 1;
  }
}
