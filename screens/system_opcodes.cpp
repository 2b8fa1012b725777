// Switches the script flips in other subsystems, the system screens it may
// open, quick saves and loads, and the chapter title.
#include "screens/system_opcodes.h"

#include <cstring>
#include <string>

#include "script/vm/script_commands.h"
#include "state/message_state.h"
#include "screens/auto_save.h"
#include "state/system_ui_flags.h"
#include "script/vm/script_file.h"
#include "message/backlog.h"
#include "message/markup.h"
#include "message/message_draw.h"
#include "message/message_window.h"
#include "platform/graphics/picture_filters.h"
#include "screens/backlog_screen.h"
#include "screens/config_screen.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "screens/system_menu.h"
#include "script/stage/captions.h"
#include "shell/string_table.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_texts.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

// Skipping and auto mode stop both when the lock is set and when it is lifted.
ScriptFlow OpInputLock(const ScriptRecord& rec, const ScriptContext&) {
  SystemUiFlags.InputLocked = rec.value[0] != 0;
  MessageState.skip = 0;
  MessageState.readSkip = 0;
  AutoModeState.autoMode = 0;
  return NextRecord(rec);
}

ScriptFlow OpNop(const ScriptRecord& rec, const ScriptContext&) { return NextRecord(rec); }

ScriptFlow OpSaveLoadScreen(const ScriptRecord& rec, const ScriptContext&) {
  // The handlers that yield set the instruction pointer themselves in place of NextRecord;
  // otherwise the script would run this record again on its return.
  ScriptState.ip = rec.end;
  if (!GetScriptVar(kVarScreensNotByScript)) SystemUiFlags.SaveLoadOpenedByScript = 1;
  bool load = rec.opcode == kOpLoadScreen;
  // Only a save screen puts the message window away and stops its animation and the choice fade; a
  // load screen leaves them alone.
  if (!load) {
    HideMessageWindow(0);
    MessageWindowState.animating = 0;
    ChoiceFadeState.active = 0;
  }
  OpenSaveLoad(load ? 1 : 0, MouseActive ? 1 : 0);
  return kFlowYield;
}

// Swaps the menu's variant along with the flag. The flag holds even if the variant fails to load,
// and repeating the same state costs nothing, as a loaded variant returns at once.
ScriptFlow OpMenuLock(const ScriptRecord& rec, const ScriptContext&) {
  SystemUiFlags.MenusDisabled = rec.value[0] != 0;
  LoadSystemMenu(rec.value[0] != 0 ? 2 : 1);
  return NextRecord(rec);
}

ScriptFlow OpBacklogClear(const ScriptRecord& rec, const ScriptContext&) {
  ClearBacklog();
  MessageState.skip = 0;
  MessageState.readSkip = 0;
  // Resets the whole auto mode block, where OpInputLock clears just its switch.
  AutoModeState = AutoModeStateBlock{};
  return NextRecord(rec);
}

ScriptFlow OpBacklogScreen(const ScriptRecord& rec, const ScriptContext&) {
  ScriptState.ip = rec.end;
  OpenBacklogScreen(1);
  return kFlowYield;
}

ScriptFlow OpConfigScreen(const ScriptRecord& rec, const ScriptContext&) {
  ScriptState.ip = rec.end;
  OpenConfig(1, 1);
  return kFlowYield;
}

ScriptFlow OpScene(const ScriptRecord& rec, const ScriptContext&) {
  MessageState.SceneNumber = u32(rec.value[0]);
  return NextRecord(rec);
}

// Only raises a request; nothing is saved inside this record. During a replay it is ignored.
ScriptFlow OpAutoSave(const ScriptRecord& rec, const ScriptContext&) {
  if (!GetScriptVar(kVarReplayMode)) AutoSaveRequested = 1;
  return NextRecord(rec);
}

ScriptFlow OpBgScrollInput(const ScriptRecord& rec, const ScriptContext&) {
  BackgroundScroll = rec.value[0] != 0;
  return NextRecord(rec);
}

// The old title is wiped before the length check, so one that is too long leaves the chapter
// without a title.
ScriptFlow OpChapter(const ScriptRecord& rec, const ScriptContext&) {
  ClearChapterCaption();
  std::memset(ChapterTitle, 0, sizeof ChapterTitle);
  size_t len = std::strlen(rec.str[0]);
  // Measured with the ruby markup still in, so a title can be refused although its visible text
  // would fit. One byte is kept for the terminator.
  if (len > kChapterTitleBytes - 1) {
    ShowScriptBox(kMessageBoxError, ScriptTextTitleTooLong());
  } else {
    // The title loses its ruby markup; the current message keeps its own ruby.
    char text[kMessageBytes] = {};
    std::memcpy(text, rec.str[0], len);
    // ParseRuby writes into the shared ruby table, so the message's table is set aside and put
    // back afterwards.
    const RubyTableBlock messageRuby = MessageState.RubyTable;
    ParseRuby(text, 1);
    MessageState.RubyTable = messageRuby;
    // Copies no terminator; the memset above has already supplied it.
    std::memcpy(ChapterTitle, text, std::strlen(text));
  }
  return NextRecord(rec);
}

ScriptFlow OpQuickLoad(const ScriptRecord& rec, const ScriptContext&) {
  // Moved before the load, so that a load that is refused lets the script go on after this record,
  // and one that succeeds is not overwritten by a later write here.
  ScriptState.ip = rec.end;
  LoadGame(FindNewestQuickSaveSlot(), 0);
  return kFlowYield;
}

ScriptFlow OpQuickSave(const ScriptRecord& rec, const ScriptContext&) {
  // Past the record first, so that the save resumes after it.
  ScriptState.ip = rec.end;
  // While the menus are locked the record is passed over silently and the script goes on.
  if (SystemUiFlags.MenusDisabled) return kFlowContinue;
  QuickSave();
  return kFlowContinue;
}


