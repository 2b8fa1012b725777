// Switches the script flips in other subsystems, the system screens it may
// open, quick saves and loads, and the chapter title.
#include <cstring>
#include <string>

#include "message/message_state.h"
#include "screens/auto_save.h"
#include "screens/system_ui_flags.h"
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
#include "screens/screen_framework.h"
#include "screens/system_menu.h"
#include "script/stage/captions.h"
#include "shell/string_table.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_texts.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

char ChapterTitle[kChapterTitleBytes];
u32 BackgroundScroll;

namespace {

ScriptFlow Next(const ScriptRecord& rec) {
  ScriptState.ip = rec.end;
  return kFlowContinue;
}

// Skipping and auto mode are switched off by unlocking as well as by locking, so the player has to
// turn them on again.
ScriptFlow InputLock(const ScriptRecord& rec, const ScriptContext&) {
  SystemUiFlags.InputLocked = rec.value[0] != 0;
  MessageState.skip = 0;
  MessageState.readSkip = 0;
  AutoModeState.autoMode = 0;
  return Next(rec);
}

// Accepts the opcode and steps over its record without any effect.
ScriptFlow Nothing(const ScriptRecord& rec, const ScriptContext&) { return Next(rec); }

// Serves both screens: opcode 0x83 opens the load side, any other the save side. The position
// moves past the record before the frame ends, so the script does not open the screen again when
// it resumes.
ScriptFlow SaveLoadScreen(const ScriptRecord& rec, const ScriptContext&) {
  ScriptState.ip = rec.end;
  if (!GetScriptVar(kVarScreensNotByScript)) SystemUiFlags.SaveLoadOpenedByScript = 1;
  bool load = rec.opcode == 0x83;
  if (!load) {
    // Only the save side puts the message window away and stops its animation and the choice fade
    // before the screen opens.
    HideMessageWindow(0);
    MessageWindowState.animating = 0;
    ChoiceFadeState.active = 0;
  }
  OpenSaveLoad(load ? 1 : 0, MouseActive ? 1 : 0);
  return kFlowYield;
}

// Any nonzero value locks the menus and loads system menu 2; 0 unlocks them and loads menu 1.
ScriptFlow MenuLock(const ScriptRecord& rec, const ScriptContext&) {
  SystemUiFlags.MenusDisabled = rec.value[0] != 0;
  LoadSystemMenu(rec.value[0] != 0 ? 2 : 1);
  return Next(rec);
}

ScriptFlow BacklogClear(const ScriptRecord& rec, const ScriptContext&) {
  ClearBacklog();
  MessageState.skip = 0;
  MessageState.readSkip = 0;
  // Resets the whole auto-mode block, including any click wait under way, where InputLock clears
  // only the mode itself.
  AutoModeState = AutoModeStateBlock{};
  return Next(rec);
}

ScriptFlow BacklogScreen(const ScriptRecord& rec, const ScriptContext&) {
  ScriptState.ip = rec.end;
  OpenBacklogScreen(1);
  return kFlowYield;
}

ScriptFlow ConfigScreen(const ScriptRecord& rec, const ScriptContext&) {
  ScriptState.ip = rec.end;
  OpenConfig(1, 1);
  return kFlowYield;
}

ScriptFlow Scene(const ScriptRecord& rec, const ScriptContext&) {
  MessageState.SceneNumber = u32(rec.value[0]);
  return Next(rec);
}

// Only raises a request, and not at all in replay mode; the script goes on in the same frame.
ScriptFlow AutoSave(const ScriptRecord& rec, const ScriptContext&) {
  if (!GetScriptVar(kVarReplayMode)) AutoSaveRequested = 1;
  return Next(rec);
}

ScriptFlow BgScrollInput(const ScriptRecord& rec, const ScriptContext&) {
  BackgroundScroll = rec.value[0] != 0;
  return Next(rec);
}

ScriptFlow Chapter(const ScriptRecord& rec, const ScriptContext&) {
  ClearChapterCaption();
  // Cleared before the length check, so a title that is too long leaves an empty one. The zeros
  // also end the string, since the copy below leaves out the NUL.
  std::memset(ChapterTitle, 0, sizeof ChapterTitle);
  size_t len = std::strlen(rec.str[0]);
  // The length is measured with the ruby markup still in, so a title can be refused although its
  // plain text would fit.
  if (len > kChapterTitleBytes - 1) {
    ShowScriptBox(kMessageBoxError, ScriptTextTitleTooLong());
  } else {
    // The title loses its ruby markup; the current message keeps its own ruby.
    char text[kMessageBytes] = {};
    std::memcpy(text, rec.str[0], len);
    const RubyTableBlock messageRuby = MessageState.RubyTable;
    ParseRuby(text, 1);
    MessageState.RubyTable = messageRuby;
    std::memcpy(ChapterTitle, text, std::strlen(text));
  }
  return Next(rec);
}

ScriptFlow QuickLoad(const ScriptRecord& rec, const ScriptContext&) {
  // Set before the load, so that a position put in place by LoadGame is not overwritten here.
  ScriptState.ip = rec.end;
  LoadGame(FindNewestQuickSaveSlot(), 0);
  return kFlowYield;
}

ScriptFlow QuickSave(const ScriptRecord& rec, const ScriptContext&) {
  // Past the record first, so that the save resumes after it.
  ScriptState.ip = rec.end;
  // With the menus disabled nothing is saved and the script simply runs on.
  if (SystemUiFlags.MenusDisabled) return kFlowContinue;
  RenderMessageText(1);
  CaptureSceneForMenu(1, 1);
  // The flag holds only for the SaveGame call below and is cleared before the thumbnail is freed.
  // If the capture fails, the game is still saved, with the flag not raised here.
  if (CaptureThumbnail()) SystemUiFlags.ThumbnailValid = 1;
  CaptureSceneForMenu(0, 1);
  RenderMessageText(1);
  SaveGame(GetNextQuickSaveSlot(), 0);
  SystemUiFlags.ThumbnailValid = 0;
  FreeThumbnail();
  return kFlowContinue;
}

}  // namespace

// SaveLoadScreen is bound to two opcodes and tells them apart by rec.opcode, so another code bound
// to it would open the save side.
void RegisterSystemOpcodes() {
  RegisterScriptOpcode(0x0e, InputLock);
  RegisterScriptOpcode(0x81, Nothing);
  RegisterScriptOpcode(0x83, SaveLoadScreen);
  RegisterScriptOpcode(0x84, SaveLoadScreen);
  RegisterScriptOpcode(0x85, MenuLock);
  RegisterScriptOpcode(0x89, BacklogClear);
  RegisterScriptOpcode(0x8a, BacklogScreen);
  RegisterScriptOpcode(0x8b, ConfigScreen);
  RegisterScriptOpcode(0x8c, Scene);
  RegisterScriptOpcode(0x8e, AutoSave);
  RegisterScriptOpcode(0xbd, BgScrollInput);
  RegisterScriptOpcode(0xe0, Chapter);
  RegisterScriptOpcode(0xe2, QuickLoad);
  RegisterScriptOpcode(0xe3, QuickSave);
}
