#include "screens/auto_save.h"

#include <cstring>

#include "state/message_state.h"
#include "platform/graphics/picture_filters.h"
#include "platform/host/host_files.h"
#include "screens/save_files.h"
#include "screens/screen_framework.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_file.h"

u32 AutoSaveRequested = 0;
u32 AutoSaveDeferred = 0;

namespace {
constexpr int kNextAutoSlot[6] = {1, 2, 3, 4, 5, 1};  // by the newest slot 1-5

// The newest auto save is at the script's current position: another would
// only repeat it.
bool RepeatsNewest(int newest) {
  u32 offset = 0;
  char name[kSavedScriptNameBytes + 1] = {};
  if (!ReadAutoSaveHeader(newest, &offset, name)) return false;
  return HostCompareNoCase(name, ScriptState.name) == 0 && offset == ScriptState.ip;
}
}  // namespace

void RunPendingAutoSave() {
  if (!AutoSaveRequested) return;
  // The save shows the page as the player will read it, so it waits for the
  // text to be typed out, the choices to fade in and the transition to end.
  if (MessageState.active && !MessageState.typed) return;
  if (ChoiceMenu.open && ChoiceFadeState.active && ChoiceFadeState.fadingIn) {
    AutoSaveDeferred = 1;
    return;
  }
  if (AutoSaveDeferred) {
    AutoSaveDeferred = 0;
    return;
  }
  if (TransitionRunning()) return;

  int slot = 1;
  const i32 newest = FindNewestSave(0, 1);
  if (newest >= 1 && newest <= 5) {
    if (RepeatsNewest(newest)) {
      AutoSaveRequested = 0;
      return;
    }
    slot = kNextAutoSlot[newest];
  }
  CaptureSaveThumbnail();
  SaveGame(slot, 1);
  SystemUiFlags.ThumbnailValid = 0;
  FreeThumbnail();
  AutoSaveRequested = 0;
}
