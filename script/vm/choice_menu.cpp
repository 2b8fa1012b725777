/*
 * Opens a choice menu from a script record and carries out the item chosen. OpChoice checks the
 * record, copies its items into ChoiceMenu, moves the script past the record and yields; with no
 * item enabled it lets the script run on. SelectChoice later applies the item's variable
 * operation, jump or script load, working from the copy and not from the record. Between the two,
 * MessageState.skipToggle remembers that a skip was running, so that it can resume.
 * ValidateChoiceMenu tests a block for the same limits before it is put to use.
 */
#include "script/vm/choice_menu.h"

#include <cstring>

#include "state/message_state.h"
#include "platform/host/sjis.h"
#include "platform/input/cursor.h"
#include "state/shell_state.h"
#include "shell/string_table.h"
#include "platform/graphics/main_window.h"
#include "script/script_hooks.h"
#include "state/system_ui_flags.h"
#include "state/user_settings.h"
#include "script/vm/read_marks.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_texts.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

ChoiceMenuBlock ChoiceMenu;

namespace {

constexpr u32 kCursorGlideMs = 350;

// enableValue has two meanings: the flag itself, or the number of the variable that holds it.
bool ItemEnabled(const ScriptChoiceItem& it) {
  if (it.enableIsVariable == 0) return it.enableValue != 0;
  return GetScriptVar(it.enableValue) != 0;
}

void FillRecord(ChoiceRecord* r, const ScriptChoiceItem& it) {
  *r = ChoiceRecord{};
  r->messageId = it.messageId;
  // A label is shown text: one longer than the field is cut on a character boundary.
  SjisCopyBounded(r->label, sizeof r->label, it.label ? it.label : "");
  r->enabled = ItemEnabled(it) ? 1 : 0;
  r->kind = it.kind;
  switch (it.kind) {
    case kChoiceVariable:
      r->op = it.op;
      r->variable = it.variable;
      // Read now, so a variable that changes while the menu is open does not alter the item. A
      // literal operand is cut to 16 bits.
      r->value = it.isVariable ? GetScriptVar(it.operand) : u16(it.operand);
      break;
    case kChoiceJump: r->target = it.target; break;
    // Has no length check of its own: it relies on RecordFits having refused null and overlong
    // names before any item is filled.
    case kChoiceScript: std::strcpy(r->script, it.script); break;
    default: break;
  }
}

// A record the compiler never writes: more than five items, or a script
// name that cannot be loaded.
bool RecordFits(const ScriptRecord& rec) {
  if (rec.itemCount > kChoiceItems) return false;
  for (int k = 0; k < rec.itemCount; ++k) {
    const ScriptChoiceItem& it = rec.items[k];
    if (it.kind == kChoiceScript && (!it.script || std::strlen(it.script) >= size_t(kScriptNameBytes))) return false;
  }
  return true;
}

}  // namespace

ScriptFlow OpChoice(const ScriptRecord& rec, const ScriptContext&) {
  // Done before any state changes, so a refused record leaves the menu and the script position
  // alone.
  if (!RecordFits(rec)) return ReportCorruptScript();
  ChoiceMenuBlock& m = ChoiceMenu;
  // Set before the choice is made: after a variable item the script simply goes on behind the
  // record, while a jump sets its own position.
  ScriptState.ip = rec.end;
  m.open = 1;
  m.count = rec.itemCount;
  m.enabledCount = 0;
  for (int k = 0; k < kChoiceItems; ++k) {
    if (k < rec.itemCount) {
      FillRecord(&m.items[k], rec.items[k]);
      m.enabledCount += m.items[k].enabled;
    } else {
      // Unused slots are emptied so that nothing of an earlier menu stays in the block.
      m.items[k] = ChoiceRecord{};
    }
  }
  m.redrawBox = m.redrawMessage = 1;
  if (NovelPageState.novelMode) {
    ShowScriptBox(kMessageBoxPlain, ScriptTextChoiceInNovelMode());
    NovelPageState.pageLines = 0;
    NovelPageState.pageMsgs = 0;
  }
  if (m.enabledCount == 0) {
    m.open = 0;
    // The redraw flags and the novel page's reset above remain in force, although no menu opens.
    return kFlowContinue;
  }
  MessageStateBlock& ms = MessageState;
  if (GameSettings.SelAuto) AutoModeState.autoMode = 0;
  const bool skipping = ms.skip || ms.readSkip;
  // Remembers a running skip for SelectChoice, unless SelSkip is set. It must be worked out before
  // the skip flags are cleared below.
  ms.skipToggle = (!GameSettings.SelSkip && skipping) ? 1 : 0;
  // The fade is decided while the skip still runs: a skipped-to menu shows at once.
  ScriptHooks.StartChoiceFade();
  ms.skip = ms.readSkip = 0;
  MessageWindowState.animating = 0;
  // Centres a column of 74-pixel rows in a 400-pixel area that starts at 72: three items give 72 +
  // (400 - 222) / 2 = 161. Disabled items take no row.
  GlideCursorTo(640, 72 + (400 - 74 * i32(m.enabledCount)) / 2, kCursorGlideMs);
  return kFlowYield;
}

int ChoiceMenuOpen() { return ChoiceMenu.open ? 1 : 0; }

// A jump or load that fails returns before the item is marked read and before the skip resumes.
// ChoiceMenu.open is left as it is.
int SelectChoice(int index, HostWindow* window) {
  ChoiceMenuBlock& m = ChoiceMenu;
  if (index < 0 || index >= kChoiceItems || index >= m.count || !m.items[index].enabled) return 0;
  const ChoiceRecord& r = m.items[index];
  switch (r.kind) {
    case kChoiceVariable: ApplyVariableOp(r.op, r.variable, r.value); break;
    case kChoiceJump:
      if (!JumpScriptTo(r.target)) return 0;
      break;
    case kChoiceScript: {
      char name[kChoiceScriptBytes];
      std::memcpy(name, r.script, sizeof name);
      name[sizeof name - 1] = 0;
      if (!LoadScript(name)) {
        ReportScriptError(2, name);
        RequestQuit(window);
        return 0;
      }
      break;
    }
    default: break;
  }
  MarkRead(r.messageId, 1);
  if (!EffectsSkipped()) ChoiceFadeState = ChoiceFadeStateBlock{1, 1, 0};
  // Either kind of skip resumes as the plain one, since skipToggle does not tell them apart.
  if (MessageState.skipToggle) {
    MessageState.skip = 1;
    MessageState.skipToggle = 0;
  }
  return 1;
}

int ValidateChoiceMenu(const ChoiceMenuBlock& m) {
  if (m.open > 1 || m.count < 0 || m.count > kChoiceItems || m.enabledCount > u32(kChoiceItems)) return 0;
  u32 enabled = 0;
  for (int k = 0; k < kChoiceItems; ++k) {
    const ChoiceRecord& r = m.items[k];
    if (r.enabled > 1 || r.hover > 1) return 0;
    if (!std::memchr(r.label, 0, sizeof r.label) || !std::memchr(r.script, 0, sizeof r.script)) return 0;
    // Slots past the count need valid flags and NULs but no valid kind, because emptied slots have
    // none.
    if (k >= m.count) continue;
    enabled += r.enabled;
    switch (r.kind) {
      case kChoiceVariable:
        if (r.op > 6) return 0;
        break;
      case kChoiceJump: break;
      case kChoiceScript:
        if (std::strlen(r.script) >= size_t(kScriptNameBytes)) return 0;
        break;
      default: return 0;
    }
  }
  // An open menu without an enabled item could not be left, since SelectChoice refuses all its
  // items.
  if (m.open && (enabled == 0 || enabled != m.enabledCount)) return 0;
  return 1;
}
