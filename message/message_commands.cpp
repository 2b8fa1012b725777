/*
 * Carries out the script commands that show, extend and page message text. OpMsg and OpSay share
 * RunMessage, which resets MessageState, sends the text through PrepareText, then updates backlog,
 * read marks and window. OpMsgAppend adds to the shown text and runs the same preparation over the
 * whole of it, while OpNovel switches between window and novel page. A command moves
 * ScriptState.ip past its record when it acts; one that has to wait yields with ip unchanged, so
 * it is run again.
 */
#include "script/vm/script_opcode_list.h"
#include "message/message_commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "message/glyph_fade.h"
#include "message/layout.h"
#include "message/markup.h"
#include "message/message_draw.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/host/sjis.h"
#include "state/user_settings.h"
#include "script/vm/read_marks.h"
#include "script/vm/script_file.h"
#include "message/backlog.h"
#include "message/voices.h"
#include "shell/string_table.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

// Lies outside MessageState, so restoring a snapshot doesn't undo it. RunMessage tests the
// previous message's value before storing its own.
u32 LastMessageMode;

namespace {

constexpr u32 kNovelPageLines = 15;

// Colour operands index 16-entry tables.
u32 ClampColour(i32 c) { return u32(std::clamp(c, 0, 15)); }

// A message command waits while the window animates for a switch of presentation.
bool WaitForModeSwitch() { return NovelPageState.modeSwitchFading && MessageWindowState.animating; }

// Call this before MarkRead, otherwise the message would count as read on its first showing.
// Voices fade only when read skipping turns on here, not while it simply continues.
void ReadStateAndSkip(u32 id, int skipHeld, bool fadeVoices) {
  MessageStateBlock& ms = MessageState;
  const u32 readSkipBefore = ms.readSkip;
  ms.isRead = u32(IsRead(id, 1));
  ms.readSkip = u32(ReadSkipApplies(id));
  // With this setting, skipping that isn't held down stops at a message not yet read, and the
  // voice belonging to it is played after all.
  if (GameSettings.SkipType && ms.skip && !skipHeld && !IsRead(id, 1)) {
    ms.skip = 0;
    if (VoiceRecordCameBefore()) ReplayVoice(0, 0);
  }
  if (fadeVoices && !readSkipBefore && ms.readSkip) FadeOutVoiceBank(-1);
}

// The order is fixed: ruby positions rely on the tokens still being there, wrapping shifts the
// plain sizes written by BuildDisplayText, and the layout finally packs them.
void PrepareText(int keep, int keepFrom) {
  ParseRuby(MessageState.text, keep);
  BuildDisplayText(int(MessageState.textColour), MessageState.text, keep, keepFrom);
  WrapMessageText(MessageState.text);
  LayoutMessageAttributes();
}

ScriptFlow RunMessage(const ScriptRecord& rec, const ScriptContext& ctx, bool withName) {
  if (WaitForModeSwitch()) return kFlowYield;
  MessageStateBlock& ms = MessageState;
  NovelPageStateBlock& np = NovelPageState;
  static MessageStateBlock snapshot;
  // Taken before anything changes, so that a message without visible text can put the previous one
  // back.
  snapshot = ms;
  np.lineCounted = 0;
  // A full novel page or a page end in the newest backlog entry starts a new page, unless the
  // previous message had mode 3.
  if ((np.pageLines >= kNovelPageLines || IsNewestEntryPageEnd()) && LastMessageMode != 3) {
    ms.newPage = 1;
    np.pageLines = 0;
    np.pageMsgs = 0;
  }
  const u32 id = u32(rec.value[0]) & 0xFFFF;
  const u32 mode = u32(rec.value[1]);
  const char* name = withName ? rec.str[4] : nullptr;
  const char* text = withName ? rec.str[5] : rec.str[3];
  ms.charsShown = 0;
  ms.hasName = withName ? 1 : 0;
  ms.pageEnd = ms.pageEndLatched = ms.pageEndClearsPage = ms.keyWait = 0;
  // Has to be set before PrepareText, which clears it at the first visible character.
  ms.empty = 1;
  ms.allAtOnce = 0;
  ms.sizePercent = 100;
  ms.specialFont = GetScriptVar(kVarSpecialFont) != 0;
  if (withName) ms.pageEndQueued = 0;
  ms.messageId = id;
  ms.mode = mode;
  LastMessageMode = mode;
  if (withName) {
    ms.nameColour = ClampColour(rec.value[2]);
    ms.textColour = ClampColour(rec.value[3]);
  } else {
    ms.textColour = ClampColour(rec.value[2]);
  }
  // This setting replaces the script's colours: 1 for a message already read, 0 for a new one.
  if (GameSettings.TextColor) {
    const u32 c = IsRead(id, 0) ? 1 : 0;
    ms.textColour = c;
    if (withName) ms.nameColour = c;
  }
  if (withName) {
    memset(ms.name, 0, sizeof ms.name);
    SjisCopyBounded(ms.name, sizeof ms.name, name ? name : "");
  }
  memset(ms.text, 0, sizeof ms.text);
  SjisCopyBounded(ms.text, sizeof ms.text, text ? text : "");
  memset(ms.waitMs, 0, sizeof ms.waitMs);
  memset(ms.cursorFlag, 0, sizeof ms.cursorFlag);
  memset(ms.layout, 0, sizeof ms.layout);
  memset(ms.linkId, 0xFF, sizeof ms.linkId);
  ms.typed = 0;
  memset(ms.align, 0, sizeof ms.align);
  ms.waitSourcePos = -1;
  ms.linkCount = 0;
  if (np.pageMsgs == 0 || !np.novelMode) ClearPageLinkRects();
  AutoModeState.clickWaitStarted = 0;
  // Taken from the script text, so markup bytes count towards the length.
  AutoModeState.textLength = u32(strnlen(text ? text : "", kMessageBytes - 1));
  ms.waiting = 1;
  ms.active = 1;
  ScriptState.ip = rec.end;

  PrepareText(0, 0);
  if (np.novelMode) {
    u32 lens[3] = {};
    // The page turns before the message is shown if it would reach the limit: 12 lines used and 3
    // new ones make 15, so it opens a fresh page.
    if (u32(CountMessageLines(ms.text, lens)) + np.pageLines >= kNovelPageLines) {
      ms.newPage = 1;
      np.pageLines = 0;
      np.pageMsgs = 0;
    }
  }
  if (!VoiceRecordCameBefore()) ClearPendingVoice1();
  // Messages of mode 3 stay out of the backlog, and their line lengths are kept in the state
  // instead.
  if (mode != 3 && !ms.empty) {
    RecordBacklog(1, nullptr, 0, 0, 0);
  } else {
    if (mode == 3 && !ms.empty) CountMessageLines(ms.text, ms.lineLens);
    if (np.novelMode) ++np.msgCount;
  }
  ReadStateAndSkip(id, ctx.skipHeld, true);
  ms.readSkipCancelled = 0;
  MarkRead(id, 0);
  ShowMessageWindow();
  const u16 timed = GetScriptVar(kVarTimedTyping);
  // Zero or a negative 16-bit value starts no timed typing.
  if (i16(timed) > 0) {
    ms.timedOn = 1;
    ms.timedStart = HostTimeMs();
    ms.timedMs = timed;
  }
  // A message of nothing but markup has no text to type, so its tokens act on what is already on
  // screen.
  if (ms.empty) {
    if (!withName) {
      if (ms.keyWait && mode == 3) {
        // The earlier text comes back, and the message serves only as a key wait. The script
        // position isn't part of the snapshot, so the script still moves on.
        ms = snapshot;
        ms.mode = 3;
        ms.keyWait = ms.waiting = ms.active = 1;
        if (np.pageLines > 0) --np.pageLines;
      } else {
        if (np.novelMode && ms.pageEnd) {
          const Rect r{323, 36, 1280, 720};
          // Queues nearly the whole page under id -1, the page-end fade-out. The flag is set only
          // if the queue took the rectangle.
          if (AddGlyphFade(&r, 0, 0, -1, 0, 0, 0, 0, 1)) ms.pageEndQueued = 1;
        }
        // In the window a page end has nothing to fade: it ends with the message
        // (only the novel drawing would ever clear the wait).
        ms.pageEnd = 0;
        ms.waiting = 0;
        ms.typed = 1;
        ms.pageEndClearsPage = 1;
      }
    } else if ((ms.keyWait || ms.pageEnd) && mode == 3) {
      // A named message without text also gives way to the earlier one, name included.
      ms = snapshot;
      ms.mode = 3;
      ms.waiting = ms.active = 1;
    }
  }
  if (!np.novelMode) ms.pageEnd = ms.pageEndQueued = 0;
  return kFlowYield;
}

}  // namespace

ScriptFlow OpMsg(const ScriptRecord& rec, const ScriptContext& ctx) { return RunMessage(rec, ctx, false); }
ScriptFlow OpSay(const ScriptRecord& rec, const ScriptContext& ctx) { return RunMessage(rec, ctx, true); }

// Unlike RunMessage, this keeps the per-byte arrays, colour, size and alignment of the shown
// message, so the new part continues in the same style.
ScriptFlow OpMsgAppend(const ScriptRecord& rec, const ScriptContext& ctx) {
  if (WaitForModeSwitch()) return kFlowYield;
  MessageStateBlock& ms = MessageState;
  NovelPageStateBlock& np = NovelPageState;
  const char* add = rec.str[1] ? rec.str[1] : "";
  // Nothing is on screen to append to. The script position moves on first, so the box appears once
  // and the command isn't repeated.
  if (ms.charsShown == 0) {
    ScriptState.ip = rec.end;
    static const std::string format = Utf8ToSjis("文章を追加できませんでした。[%s]");
    char box[1400];
    snprintf(box, sizeof box, format.c_str(), add);
    ShowScriptBox(kMessageBoxPlain, box);
    return kFlowYield;
  }
  if (np.novelMode) {
    if (np.pageMsgs > 0) --np.pageMsgs;
    if (np.pageLines > 0) --np.pageLines;
  }
  // The appended text is cut where the field ends, on a character boundary.
  const size_t oldLen = strnlen(ms.text, kMessageBytes - 1);
  SjisCopyBounded(ms.text + oldLen, sizeof ms.text - oldLen, add);
  ms.pageEndClearsPage = ms.pageEndLatched = ms.pageEndQueued = ms.pageEnd = 0;
  ms.keyWait = ms.allAtOnce = ms.typed = 0;
  AutoModeState.clickWaitStarted = 0;
  ms.empty = 1;
  // Only the added part counts, measured before its markup is removed.
  AutoModeState.textLength = u32(strnlen(ms.text + oldLen, kMessageBytes - 1));
  ms.waiting = ms.active = 1;
  np.lineCounted = 0;
  ScriptState.ip = rec.end;
  // The old length tells BuildDisplayText which bytes already have a recorded colour and link.
  PrepareText(1, int(oldLen));
  if (ms.mode != 3 && !ms.empty) RecordBacklog(3, nullptr, VoiceRecordCameBefore() ? 1 : 0, 0, 0);
  else if (ms.mode == 3 && !ms.empty) CountMessageLines(ms.text, ms.lineLens);
  ReadStateAndSkip(ms.messageId, ctx.skipHeld, false);
  ms.readSkipCancelled = 0;
  MarkRead(ms.messageId, 0);
  RenderMessageText(0);
  ms.newPage = 1;
  if (!MessageWindowState.visible) ShowMessageWindow();
  return kFlowYield;
}

// Style 0 returns to the message window, any other value selects the novel page. All page counters
// restart either way.
ScriptFlow OpNovel(const ScriptRecord& rec, const ScriptContext&) {
  NovelPageStateBlock& np = NovelPageState;
  const i32 style = rec.value[0];
  np.novelWindowStyle = style;
  np.msgCount = np.pageLines = np.pageMsgs = np.lineCounted = 0;
  np.novelMode = style != 0;
  if (np.novelMode) {
    FillSlotColor(kSlotNovelText, 0);
    // The layer may not exist, in which case just the text surface is cleared.
    if (u8* layer = NovelLayer()) memset(layer, 0, kNovelLayerBytes);
  }
  ScriptState.ip = rec.end;
  // Straight after a transition the mode changes at once, without fading the window or waiting.
  if (LastOpcode == kOpTransition) {
    np.modeSwitchFading = 0;
    return kFlowContinue;
  }
  MessageState.active = 0;
  // While this is set and the window still animates, message commands yield through
  // WaitForModeSwitch.
  np.modeSwitchFading = 1;
  MessageState.newPage = 1;
  HideMessageWindow(0);
  // Looks at the next opcode, if the script has one. Before a message or a transition the script
  // pauses here, and other commands follow on immediately.
  if (rec.end < ScriptState.bodySize) {
    const u8 next = ScriptState.buffer[rec.end];
    if (next == kOpMsg || next == kOpSay || next == kOpTransition) return kFlowYield;
  }
  return kFlowContinue;
}

// Starts a new page without leaving novel mode. The line and message counts restart so that the
// page limit is measured from here.
ScriptFlow OpNovelPage(const ScriptRecord& rec, const ScriptContext&) {
  MessageState.newPage = 1;
  NovelPageState.msgCount = NovelPageState.pageLines = NovelPageState.pageMsgs = 0;
  ScriptState.ip = rec.end;
  return kFlowContinue;
}

ScriptFlow OpRerender(const ScriptRecord& rec, const ScriptContext&) {
  RenderMessageText(1);
  MessageState.newPage = 1;
  ScriptState.ip = rec.end;
  return kFlowContinue;
}


