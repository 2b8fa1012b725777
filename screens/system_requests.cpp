#include "screens/system_requests.h"

#include "message/message_input.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/graphics/chips.h"
#include "platform/host/host_events.h"
#include "platform/input/cursor.h"
#include "platform/movie/movie_player.h"
#include "screens/config_screen.h"
#include "screens/keyword_window.h"
#include "screens/return_to_title.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "screens/screen_framework.h"
#include "screens/screen_table.h"
#include "screens/shortcut_menu.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/stage_waits.h"
#include "script/stage/transitions.h"
#include "script/vm/script_variables.h"
#include "state/shell_state.h"
#include "shell/string_table.h"
#include "state/user_settings.h"
#include "platform/graphics/picture_filters.h"

namespace {

constexpr int kStringFileError = 15;    // "file [%s] cannot be opened"
constexpr int kStringScriptError = 17;  // caption of script and file errors

void PostQuit(HostWindow* window) {
  QuitRequested = 1;
  HostPostMessage(window, kWmClose, 0, 0);
}

// A title that cannot be reached ends the program, with the file error
// unless a quit is already under way.
void EndWithoutTitle(HostWindow* window) {
  if (!QuitRequested)
    ShowMessage(window, kMessageBoxError, GetResString(kStringScriptError), GetResString(kStringFileError),
                "title.zsr");
  PostQuit(window);
}

void GlideBackWhenGlided() {
  if (SystemUiFlags.CursorGlided) GlideCursorBack();
  SystemUiFlags.CursorGlided = 0;
}

// The title after a yes. false when the title script is missing: the
// program then ends through the quit path and nothing more runs this frame.
bool ReturnToTitle(HostWindow* window) {
  const bool fromScreen = SystemUiFlags.SaveScreenOpen || SystemUiFlags.LoadScreenOpen || BacklogScreenOpen;
  MessageWindowState.visible = 0;
  CloseKeywordWindowAndDictionary();
  // The save and load screen goes with its thumbnail, and the clock runs again.
  CloseSaveLoad(0);
  CloseConfig(0);
  SetScriptVar(kVarTitleFromSystemMenu, YesNoDialogState.kind == kYesNoTitleFromMenu ? 1 : 0);
  CloseShortcutMenu(1, 0);
  if (GoToTitle(fromScreen ? 1 : 0)) return true;
  EndWithoutTitle(window);
  return false;
}

void OverwriteSave() {
  i32 entry = 0;
  const i32 slot = SaveLoadFocusedSlot(&entry);
  // A failed write is shown to the player by the save itself; the page then
  // keeps the entry as it was.
  if (SaveGame(slot, 0)) ReloadSaveThumbnail(slot, entry);
  SystemUiFlags.MenuFullRedraw = 1;
  SystemUiFlags.MenuRedraw = 1;
  DrawSaveLoadPage();
  StartTransition(25, 300);
}

// A load after a yes. A load refused before the running game was touched
// leaves it as it was (the load says why); one that failed after the game
// was replaced leaves no scene to go on with, so the title takes over.
void Load(HostWindow* window) {
  CloseSaveLoad(0);
  const u32 slot = SystemUiFlags.RequestSlot;
  const int loaded = slot < 200 ? LoadGame(int(slot), 0) : LoadGame(int(slot - 200), 1);
  if (loaded || !LoadGameTornDown()) return;
  if (!GoToTitle(0)) EndWithoutTitle(window);
}

// The window's close becomes the quit question once nothing moves on screen.
void AskQuitForClose() {
  if (!ClosePending || TransitionState.on || MessageState.timedOn || ReturningToGame) return;
  if (!YesNoOpen && !SystemMenuOpen) {
    // The system menu is ruled out above: an open row is another screen.
    if (!FirstOpenScreen() && MoviePlayMode != 1 && MoviePlayMode != 2 && !IsChipTransitionRunning() &&
        GameSettings.Dialog) {
      PauseGameClock();
      DialogBackdropReady = 0;
      CaptureDialogBackdrop();
      StartTransition(25, 200);
    }
    StopSkip();
    SystemUiFlags.Quit = 1;
    OpenYesNo(kYesNoNone, kYesNoQuit);
  }
  // A close asked while a question or the system menu is up is dropped.
  ClosePending = 0;
}

}  // namespace

void RunSystemRequest(HostWindow* window) {
  if (YesNoDone) {
    const i32 answer = YesNoDialogState.selection;
    const bool yes = answer == kYesNoYes;
    if (SystemUiFlags.Quit && yes) {
      YesNoDone = 0;
      SystemUiFlags.Quit = 0;
      PostQuit(window);
    } else {
      PlaySystemSound(answer == kYesNoCancelled ? kSoundCancel : kSoundDecide);
      if (SystemUiFlags.Quit) {
        YesNoDone = 0;
        SystemUiFlags.Quit = 0;
      }
    }
    if (SystemUiFlags.Title) {
      if (yes && !ReturnToTitle(window)) return;
      YesNoDone = 0;
      SystemUiFlags.Title = 0;
    }
    if (SystemUiFlags.OverwriteSave) {
      if (yes) OverwriteSave();
      YesNoDone = 0;
      SystemUiFlags.OverwriteSave = 0;
      GlideBackWhenGlided();
    }
    if (SystemUiFlags.Load) {
      YesNoDone = 0;
      SystemUiFlags.Load = 0;
      if (yes) {
        SystemUiFlags.CursorGlided = 0;
        Load(window);
      } else {
        GlideBackWhenGlided();
      }
      SystemUiFlags.CursorGlided = 0;
    }
    if (SystemUiFlags.ResetSettingsRequest) {
      YesNoDone = 0;
      SystemUiFlags.ResetSettingsRequest = 0;
      if (yes) ResetSettings(window);
      else GlideBackWhenGlided();
      SystemUiFlags.CursorGlided = 0;
    }
    // An answer no request was waiting for is spent all the same.
    YesNoDone = 0;
  }
  AskQuitForClose();
}
