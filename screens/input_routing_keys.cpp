// The key handler: keyboard and controller.
#include "platform/graphics/screen_fit.h"
#include "platform/input/cursor.h"
#include "state/user_settings.h"
#include "screens/input_routing.h"
#include "screens/input_routing_actions.h"
#include "screens/screen_table.h"
#include "message/message_input.h"
#include "message/backlog.h"
#include "message/choice_window.h"
#include "message/voices.h"
#include "platform/movie/movie_player.h"
#include "screens/backlog_screen.h"
#include "screens/config_screen.h"
#include "screens/keyword_window.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "screens/shortcut_menu.h"
#include "screens/system_menu.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/plane_motion.h"
#include "script/stage/screen_effect.h"
#include "script/stage/transitions.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_file.h"
#include "script/vm/script_se_channels.h"
#include "script/vm/script_tick.h"
#include "platform/graphics/main_window.h"
#include "state/shell_state.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"


namespace {

constexpr u32 kCtrl = kKeyBitLCtrl | kKeyBitRCtrl;

// The frame's controls, by role.
struct Controls {
  const InputRecord& kb;
  const InputRecord& pad;
  bool KeyPressed(u32 bits) const { return (kb.pressed & bits) != 0; }
  bool PadPressed(int bit) const { return (pad.pressed & PadBit(bit)) != 0; }
  bool Decide() const { return KeyPressed(kKeyBitReturn) || PadPressed(4); }
  bool ScreenCancel() const { return KeyPressed(kKeyBitSpace) || PadPressed(5) || PadPressed(7); }
  bool DialogCancel() const { return KeyPressed(kKeyBitSpace) || PadPressed(5); }
  bool Either(u32 keyBits, int padBit) const { return KeyPressed(keyBits) || PadPressed(padBit); }
  bool SkipHeld() const { return (kb.held & kCtrl) || (pad.held & PadBit(13)); }
  bool SkipPressed() const { return KeyPressed(kCtrl) || PadPressed(13); }
  bool SkipReleased() const { return (kb.released & kCtrl) || (pad.released & PadBit(13)); }
};

void YesNoKeys(const Controls& c) {
  if (TransitionRunning()) return;
  const u32 dirs = RepeatedDirections(&c.kb, &c.pad);
  const i32 before = YesNoSelection();
  if (dirs & (1u | 4u)) {  // up or left
    SetYesNoSelection(before < 0 ? 0 : (before > 0 ? before - 1 : 0));
  } else if (dirs & (2u | 8u)) {  // down or right
    SetYesNoSelection(before < 0 ? 0 : (before < 1 ? before + 1 : 1));
  }
  if (YesNoSelection() != before) PlaySystemSound(kSoundCursor);
  if (c.Decide() && YesNoSelection() >= 0) {
    BeginYesNoClose();
  } else if (c.DialogCancel()) {
    SetYesNoSelection(3);
    BeginYesNoClose();
  }
}

void ScreenKeys(InputTarget target, const InputRecord* kb, const InputRecord* pad) {
  const ScreenRow* row = ScreenRowOf(target);
  if (row && ScreenGateOpen(*row, row->keyGate)) row->keys(kb, pad);
}

// The menu keys while a message waits or a choice is open. true when the
// frame's key handling ends here.
bool MenuKeys(const Controls& c, u32 now) {
  const bool typing = TimedTyping() != 0;
  const bool menus = SystemUiFlags.MenusDisabled != 0;
  if (c.Either(kKeyBitTab, 15)) {
    ToggleWindowHidden();
    return true;
  }
  if (c.KeyPressed(kKeyBitF1) && !typing) {
    PlaySystemSound(kSoundDecide);
    OpenSettingsFromGame();
    return true;
  }
  if (c.KeyPressed(kKeyBitF2) && !menus && !typing) {
    PlaySystemSound(kSoundDecide);
    OpenSaveScreenFromGame(1);
    return true;
  }
  if (c.KeyPressed(kKeyBitF3) && !menus && !typing && AnySaveExists) {
    PlaySystemSound(kSoundDecide);
    OpenLoadScreenFromGame(1);
    return true;
  }
  if (c.KeyPressed(kKeyBitF12) && !typing) {
    PlaySystemSound(kSoundDecide);
    OpenShortcutMenuFromGame();
    return true;
  }
  if (c.Either(kKeyBitPageUp, 12) && !typing && BacklogEntryCount() > 0) {
    PlaySystemSound(kSoundDecide);
    OpenBacklogFromGame();
  }
  if (c.Either(kKeyBitF6, 6)) {
    ToggleAutoMode();
    if (MessageTyped() && !GlyphFadePending()) {
      PlaySystemSound(kSoundDecide);
      RestartAutoClock(now);
    }
  }
  if (c.Either(kKeyBitF8, 11) && !menus && !typing && !ScriptTimerWaiting()) QuickSaveWithSound();
  if (c.Either(kKeyBitF9, 10) && !GameSettings.DisableQuick && !menus && !typing) QuickLoad(0);
  return false;
}

void SkipKeys(const Controls& c) {
  const bool toggle = c.Either(kKeyBitF7, 15);
  if (!SkipOn()) {
    if (c.SkipHeld() && !ChoiceMenuOpen() && MessageActive()) {
      StartSkip();
    } else if (toggle && (MessageReadBefore() || GameSettings.SkipType == 0) && !ChoiceMenuOpen() &&
               MessageActive()) {
      PlaySystemSound(kSoundDecide);
      StartSkip();
    }
  } else if (toggle) {
    PlaySystemSound(kSoundDecide);
    StopSkip();
  }
  if (WindowActive) {
    if (c.SkipReleased()) StopSkip();
    if (c.SkipPressed()) FadeOutVoices();
  }
}

void PlayKeys(const Controls& c, const InputRecord* kb, const InputRecord* pad, u32 now) {
  const bool decide = c.Decide();
  // 1-3: things on screen that a decide ends.
  if (ScreenEffectRepeating() && decide) {
    EndScreenEffect();
    return;
  }
  if (PlaneEffectStoppable() && decide) StopAllPlaneMotion();
  if (TransitionRunning() && !SkipOn() && !ReadSkipOn() && decide) {
    EndTransitionAtNextStep();
    return;
  }
  // 4: the second stick scrolls the picture.
  if (PictureScrollMode() && !TransitionRunning()) ScrollPictureByStick(pad->x, pad->y);
  // 5: a click map takes directions and buttons.
  if (ClickMapLoaded()) {
    const u32 dirs = RepeatedDirections(kb, pad);
    if (dirs) ClickMapMoveFocus(dirs);
    i32 button = 0;
    if (c.PadPressed(8)) button = 2;
    else if (c.PadPressed(9)) button = 3;
    else if (c.PadPressed(12)) button = 4;
    else if (c.PadPressed(13)) button = 5;
    else if (decide) button = 1;
    else if (c.ScreenCancel()) button = -1;
    ClickMapSetButton(button);
  }
  // 6: choice highlight by keys, and the skip-toggle flag.
  const bool choiceKeys = ChoiceMenuOpen() && !TransitionRunning() && !ReturningToGame &&
                          !MessageWindowHidden() && MouseActive == 0;
  if (choiceKeys) {
    const u32 dirs = RepeatedDirections(kb, pad);
    const u32 mask = ChoiceEnabledMask();
    const i32 from = ChoiceHighlight();
    i32 to = from;
    if (dirs & 1u) {
      if (from < 0) {
        for (int i = 0; i < 5 && to < 0; ++i)
          if (mask & (1u << i)) to = i;
      } else {
        for (int i = from - 1; i >= 0; --i)
          if (mask & (1u << i)) { to = i; break; }
      }
    } else if (dirs & 2u) {
      if (from < 0) {
        for (int i = 0; i < 5 && to < 0; ++i)
          if (mask & (1u << i)) to = i;
      } else {
        for (int i = from + 1; i < 5; ++i)
          if (mask & (1u << i)) { to = i; break; }
      }
    }
    if (to != from) {
      SetChoiceHighlight(to);
      PlaySystemSound(kSoundCursor);
    }
    if (BacklogEntryCount() > 0) {
      if (c.Either(kKeyBitF7, 15)) {
        ToggleSkipToggle();
        PlaySystemSound(kSoundDecide);
      }
      if (c.SkipReleased()) ClearSkipToggle();
    }
  }
  // 7: nothing more while the window slides.
  if (MessageWindowAnimating()) return;
  // 8: menu keys.
  if ((MessageWaitsForClick() || ChoiceMenuOpen()) && !MessageWindowHidden() && !SkipOn() && !ReadSkipOn() &&
      !TransitionRunning() && !ReturningToGame && !ScriptTimerWaiting()) {
    if (MenuKeys(c, now)) return;
  }
  // 9: skip.
  if (!MessageWindowHidden() && !BacklogScreenOpen) SkipKeys(c);
  // 10: hide or show the window.
  if (!SkipOn() && !ReadSkipOn() && (MessageActive() || ChoiceMenuOpen()) && !TimedTyping() &&
      (c.KeyPressed(kKeyBitSpace | kKeyBitF4) || c.PadPressed(5)))
    ToggleWindowHidden();
  // 11: a skippable movie ends.
  if (SkippableMovieRunning() && (c.KeyPressed(kKeyBitReturn | kCtrl) || c.PadPressed(4) || c.PadPressed(13)))
    EndMovieNow();
  // 12: decide.
  if (!decide) return;
  if (SkipOn() || ReadSkipOn()) {
    StopSkip();
  } else if (MessageActive() && !MessageWindowHidden() && !ChoiceMenuOpen()) {
    AdvanceMessage();
  }
  if (ChoiceMenuOpen() && !MessageWindowHidden() && !ChoiceWindowFading() && ChoiceHighlight() >= 0) {
    PlaySystemSound(kSoundDecide);
    PickChoice(ChoiceHighlight());
  }
  if (IsAwaitedSePlaying()) StopAwaitedSe();
  if (TimedPauseRunning()) {
    if (!GameSettings.VoiceSkip) FadeOutVoices();
    EndTimedPause();
  }
}

}  // namespace

InputTarget RouteKeyInput(const InputRecord* keyboard, const InputRecord* pad) {
  const Controls c{*keyboard, *pad};
  if (c.KeyPressed(kKeyBitEsc)) return kTargetMinimise;
  if (c.Either(kKeyBitF10, 14) && ScreenFitObject) return kTargetScaleMode;
  if (YesNoOpen) return kTargetYesNo;
  if (IsSkippableScriptRunning() && c.Decide()) return kTargetSkipScript;
  return RouteOpenScreen();
}

void OnKeyInput(u32 now, InputRecord* keyboard, InputRecord* pad) {
  const Controls c{*keyboard, *pad};
  const InputTarget target = RouteKeyInput(keyboard, pad);
  if (target != kTargetMinimise && target != kTargetScaleMode) SkipHeldByKey = c.SkipHeld() ? 1 : 0;
  switch (target) {
    case kTargetMinimise: MinimiseMainWindow(); break;
    case kTargetScaleMode:
      CycleScaleMode();
      if (ConfigOnFirstPage()) RequestConfigRedraw();
      break;
    case kTargetYesNo: YesNoKeys(c); break;
    case kTargetSkipScript: SkipScript(); break;
    case kTargetLocked: break;
    case kTargetPlay: PlayKeys(c, keyboard, pad, now); break;
    default: ScreenKeys(target, keyboard, pad); break;
  }
  UpdateKeyHold(keyboard, pad, now);
}
