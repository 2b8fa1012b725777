#include "screens/save_files.h"

#include <cstdio>
#include <cstring>

#include "message/bar_buttons.h"
#include "message/message_draw.h"
#include "state/message_state.h"
#include "platform/graphics/picture_filters.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/host/sjis.h"
#include "resources/program_texts.h"
#include "screens/save_blocks.h"
#include "screens/save_format.h"
#include "screens/save_load_screen.h"
#include "screens/screen_framework.h"
#include "screens/system_data.h"
#include "state/system_ui_flags.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_file.h"
#include "shell/string_table.h"
#include "state/user_settings.h"


int IsSaveSlot(int slot, int isAuto) {
  if (isAuto) return slot >= 1 && slot <= 5;
  return (slot >= 1 && slot <= 90) || (slot >= 101 && slot <= 105);
}

std::string SaveFilePath(int slot, int isAuto) {
  if (!IsSaveSlot(slot, isAuto) || !SaveFolder[0]) return std::string();
  char name[300];
  if (isAuto)
    std::snprintf(name, sizeof name, "/asave%1d.%s", slot, SaveExtension);
  else
    std::snprintf(name, sizeof name, "/save%03d.%s", slot, SaveExtension);
  return std::string(SaveFolder) + name;
}

u32 SaveReferenceTime() { return GameClockPaused() ? GameClockPauseStart() : HostTimeMs(); }

const char* CheckSaveFile(const std::vector<u8>& file, size_t* thumbnailBytes, std::vector<u8>* script,
                          u32* fromPatch) {
  if (const char* why = LocateSaveBody(file.data(), file.size(), thumbnailBytes)) return why;
  const u8* body = file.data() + *thumbnailBytes;
  if (const char* why = CheckSaveBody(body)) return why;
  const char* name = SaveBodyScriptName(body);
  if (!ReadScriptFile(name, script, fromPatch)) return "the script it names cannot be read";
  // The interpreter resumes at these places: each must be where a record of
  // its own script begins, or the game would run its bytes as something else.
  if (!IsScriptFileRecordStart(*script, SaveBodyScriptOffset(body)))
    return "its script position is not the start of a record of the script";
  const u32 depth = SaveBodyCallDepth(body);
  for (u32 k = 0; k < depth; ++k) {
    std::vector<u8> caller;
    u32 callerFromPatch = 0;
    if (!ReadScriptFile(SaveBodyCallerName(body, k), &caller, &callerFromPatch))
      return "a script it returns to cannot be read";
    if (!IsScriptFileRecordStart(caller, SaveBodyCallReturn(body, k)))
      return "a return position is not the start of a record of its script";
  }
  return nullptr;
}

void ReportSaveFailure(const std::string& path) {
  std::string text = Utf8ToSjis(kSaveWriteErrorUtf8);
  std::string title = path.substr(path.rfind('/') + 1);
  ShowMessage(nullptr, kBoxIconStop, kProductFullTitle, text.c_str(), title.c_str());
}

namespace {
// Writes the slot file of the current game to its temporary file. False when
// the slot is not a save slot, or (told to the player) when the save cannot
// be made.
bool StageSlotFile(const std::string& path, HostStagedFile* out) {
  if (path.empty()) return false;
  // A name the save cannot hold whole is refused, never cut; the player is
  // told the save was not made, as for a failed write.
  if (!ScriptState.buffer || strnlen(ScriptState.name, kScriptNameBytes) >= kSavedScriptNameBytes) {
    ReportSaveFailure(path);
    return false;
  }
  const u8* thumbnail = SystemUiFlags.ThumbnailValid && ThumbnailPixels ? ThumbnailPixels : nullptr;
  // Kept from save to save: two megabytes of fresh memory cost more to map
  // than to fill.
  static std::vector<u8> file;
  BuildSaveFile(thumbnail, HostTimeMs(), SaveReferenceTime(), &file);
  if (!HostStageFile(path, file.data(), file.size(), out)) {
    ReportSaveFailure(path);
    return false;
  }
  return true;
}
}  // namespace

int SaveGame(int slot, int isAuto) {
  // The player's data is saved whatever becomes of the slot. Both files are
  // committed together, so that they share the wait for the disk; each still
  // ends old or new, whole.
  HostStagedFile files[2];
  StageSystemData(&files[0]);
  const std::string path = SaveFilePath(slot, isAuto);
  const bool staged = StageSlotFile(path, &files[1]);
  HostCommitStagedFiles(files, 2);
  SystemDataCommitted(files[0]);
  if (!staged) return 0;
  if (!files[1].committed) {
    ReportSaveFailure(path);
    return 0;
  }
  if (!isAuto && slot <= 100) {
    NoteUserSlotSaved(slot);
  } else if (!isAuto) {
    QuickSaveExists = 1;
    // The bar's quick-save button lights while its sound plays, where the
    // player can see the bar.
    if (MessageState.active || ChoiceMenu.open) BarQuickSaved = 1;
  }
  AnySaveExists = 1;
  return 1;
}

void CaptureSaveThumbnail() {
  // The thumbnail is the scene with the window as the player sees it.
  RenderMessageText(1);
  CaptureSceneForMenu(1, 1);
  if (CaptureThumbnail()) SystemUiFlags.ThumbnailValid = 1;
  CaptureSceneForMenu(0, 1);
  RenderMessageText(1);
}

int QuickSave() {
  CaptureSaveThumbnail();
  int saved = SaveGame(GetNextQuickSaveSlot(), 0);
  SystemUiFlags.ThumbnailValid = 0;
  FreeThumbnail();
  return saved;
}
