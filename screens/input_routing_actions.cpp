#include "screens/input_routing_actions.h"

#include "platform/input/cursor.h"
#include "state/user_settings.h"
#include "message/message_input.h"
#include "message/backlog.h"
#include "message/bar_buttons.h"
#include "message/choice_window.h"
#include "screens/backlog_screen.h"
#include "screens/config_screen.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "screens/screen_framework.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/transitions.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_tick.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"

namespace {
constexpr i32 kYesButtonX = 547, kYesButtonY = 315;  // where a question's cursor glide ends

void BeginDialogBackdrop() {
  PauseGameClock();
  DialogBackdropReady = 0;
  CaptureDialogBackdrop();
  StartTransition(25, 200);
}
}  // namespace

void ToggleWindowHidden() {
  SetMessageWindowHidden(!MessageWindowHidden());
  PlaySystemSound(kSoundCancel);
}

int AskYesNo(i32 kind, bool byMouse) {
  const int shown = OpenYesNo(byMouse ? kYesNoNone : kYesNoYes, kind);
  if (shown && byMouse) {
    GlideCursorTo(kYesButtonX, kYesButtonY, 250);
    SystemUiFlags.CursorGlided = 1;
  }
  return shown;
}

void QuickSaveWithSound() {
  // The sound tells the player the game was saved, so a failed save stays silent.
  if (QuickSave()) PlaySystemSound(kSoundQuickSaveDone);
}

void QuickLoad(int fromClick) {
  const i32 slot = FindNewestQuickSaveSlot();
  if (slot <= 0) return;
  PlaySystemSound(kSoundDecide);
  SystemUiFlags.Load = 1;
  SystemUiFlags.RequestSlot = static_cast<u32>(slot);
  const int shown = AskYesNo(kYesNoLoad, fromClick);
  if (fromClick || shown) BeginDialogBackdrop();
}

i32 ChoiceRowAt(i32 x, i32 y) {
  if (x < kChoiceBoxX || x >= kChoiceBoxX + kChoiceBoxW) return -1;
  const u32 mask = ChoiceEnabledMask();
  u32 enabled = 0;
  for (int i = 0; i < kChoiceItems; ++i)
    if (mask & (1u << i)) ++enabled;
  u32 row = 0;
  for (int i = 0; i < kChoiceItems; ++i) {
    if (!(mask & (1u << i))) continue;
    const i32 top = kChoiceBoxY + ChoiceRowTop(enabled, row++);
    if (y >= top && y < top + kChoiceRowH) return i;
  }
  return -1;
}

void RunBarButton(u32 id, u32 now) {
  const bool menus = SystemUiFlags.MenusDisabled != 0;
  const bool typing = TimedTyping() != 0;
  const bool timer = ScriptTimerWaiting() != 0;
  switch (id) {
    case 1:
      if (!menus && !typing && !timer) QuickSaveWithSound();
      break;
    case 2:
      if (!menus && !typing && QuickSaveExists) QuickLoad(1);
      break;
    case 3:
    case 4:
      if (menus || typing || timer || (id == 4 && !AnySaveExists)) break;
      PlaySystemSound(kSoundDecide);
      DialogBackdropReady = 0;
      ResetBarButtons();
      if (id == 3) OpenSaveScreenFromGame(1);
      else OpenLoadScreenFromGame(1);
      break;
    case 5:
      if (typing || timer) break;
      PlaySystemSound(kSoundDecide);
      ResetBarButtons();
      OpenBacklogFromGame();
      break;
    case 6:
      if (typing || timer) break;
      PlaySystemSound(kSoundDecide);
      ResetBarButtons();
      DialogBackdropReady = 0;
      SystemMenuOpen = 0;
      OpenSettingsFromGame();
      break;
    case 7:
      ToggleAutoMode();
      PlaySystemSound(kSoundDecide);
      if (MessageTyped() && !GlyphFadePending()) RestartAutoClock(now);
      break;
    case 8:
      if (ReadSkipOn() || (!MessageReadBefore() && GameSettings.SkipType != 0)) break;
      PlaySystemSound(kSoundDecide);
      if (ChoiceMenuOpen()) ToggleSkipToggle();
      else StartSkip();
      break;
    case 9:
      if (CanReplayPageVoice()) ReplayVoice(0, 1);
      break;
    case 10:
      if (ReadSkipOn() || typing || timer) break;
      SetMessageWindowHidden(1);
      PlaySystemSound(kSoundCancel);
      break;
    default: break;
  }
}
