// The mouse handlers: position and wheel, left click, right click.
#include "platform/host/host_clock.h"
#include "platform/input/cursor.h"
#include "state/user_settings.h"
#include "screens/input_routing.h"
#include "screens/input_routing_actions.h"
#include "screens/screen_table.h"
#include "message/message_input.h"
#include "message/backlog.h"
#include "message/bar_buttons.h"
#include "message/choice_window.h"
#include "message/message_draw.h"
#include "message/voices.h"
#include "platform/movie/movie_player.h"
#include "screens/backlog_screen.h"
#include "screens/config_screen.h"
#include "screens/keyword_window.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "screens/screen_framework.h"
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
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"

namespace {

bool PlayReady() { return MessageActive() || ChoiceMenuOpen(); }

void LeftClickPlay(i32 x, i32 y) {
  if (SkipOn() || ReadSkipOn()) {
    StopSkip();
    if (!ClickMapLoaded()) return;
  }
  if (TransitionRunning()) {
    EndTransitionAtNextStep();
    return;
  }
  if (ClickMapLoaded()) ClickMapSetButton(1);
  if (PlayReady() && !MessageWindowHidden() && !MessageWindowAnimating() && BarHoverId >= 1 && BarHoverId <= 10) {
    RunBarButton(BarHoverId, HostTimeMs());
    return;
  }
  if (IsAwaitedSePlaying()) StopAwaitedSe();
  if (ScreenEffectRepeating()) EndScreenEffect();
  if (TimedPauseRunning()) {
    FadeOutVoices();
    EndTimedPause();
  }
  if (PlaneEffectStoppable()) {
    StopAllPlaneMotion();
    return;
  }
  if (ViewSecondTweenRunning()) {
    EndViewSecondTween();
    return;
  }
  if (MessageActive() && !MessageWindowHidden() && !ChoiceMenuOpen() && !TransitionRunning() &&
      !MessageWindowAnimating()) {
    const i32 link = LinkHitTest(x, y);
    if (link >= 0) OpenKeywordDictionary(link, 0);
    else AdvanceMessage();
  }
  if (ChoiceMenuOpen() && !MessageWindowHidden() && !TransitionRunning() && !ChoiceWindowFading()) {
    const i32 row = ChoiceRowAt(x, y);
    if (row >= 0) {
      PlaySystemSound(kSoundDecide);
      PickChoice(row);
    }
    const i32 link = LinkHitTest(x, y);
    if (link >= 0) OpenKeywordDictionary(link, 0);
  }
  if (SkippableMovieRunning()) EndMovieNow();
  if (MessageWindowHidden()) {
    SetMessageWindowHidden(0);
    PlaySystemSound(kSoundCancel);
  }
}

void RightClickPlay() {
  if (ClickMapLoaded()) ClickMapSetButton(-1);
  if (!(MessageWaitsForClick() || ChoiceMenuOpen()) || SkipOn() || MessageWindowAnimating() ||
      TransitionRunning() || TimedTyping())
    return;
  if (MessageWindowHidden()) {
    SetMessageWindowHidden(0);
    PlaySystemSound(kSoundCancel);
    return;
  }
  switch (GameSettings.RButtonMode) {
    case 1:
      PlaySystemSound(kSoundDecide);
      if (!SystemMenuOpen) {
        i32 x = 0, y = 0;
        SystemMenuFirstItemCentre(&x, &y);
        GlideCursorTo(x, y, 250);
        OpenSystemMenu();
      }
      break;
    case 2:
      if (!SystemUiFlags.MenusDisabled) OpenSaveScreenFromGame(1);
      break;
    case 3:
      if (!SystemUiFlags.MenusDisabled && AnySaveExists) OpenLoadScreenFromGame(1);
      break;
    default:
      SetMessageWindowHidden(1);
      PlaySystemSound(kSoundCancel);
      break;
  }
}

void MouseMovePlay(i32 x, i32 y, i32 wheel) {
  if (ClickMapLoaded()) ClickMapHover(x, y);
  const i32 bar = PlayReady() ? BarHitTest(x, y) : 0;
  BarHoverId = bar > 0 ? static_cast<u32>(bar) : 0;
  if (ChoiceMenuOpen() && !TransitionRunning() && !ReturningToGame) {
    const i32 row = ChoiceRowAt(x, y);
    if (row >= 0 && row != ChoiceHighlight()) {
      SetChoiceHighlight(row);
      if (!MessageWindowHidden()) PlaySystemSound(kSoundCursor);
    }
  }
  if (PlayReady() && !MessageWindowHidden() && !MessageWindowAnimating() && !TransitionRunning() && !TimedTyping() &&
      !SystemUiFlags.ShortcutOpen && !ReturningToGame && !ScriptTimerWaiting()) {
    if (wheel > 0 && !SkipOn() && !ReadSkipOn() && BacklogEntryCount() > 0) OpenBacklogFromGame();
    else if (wheel < 0 && MessageActive() && !ChoiceMenuOpen()) AdvanceMessage();
  }
  if (PictureScrollMode() && !TransitionRunning() && wheel != 0) ScrollPictureByWheel(wheel);
}

}  // namespace

InputTarget RouteMouse() {
  if (YesNoOpen) return kTargetYesNo;
  return RouteOpenScreen();
}

InputTarget RouteOpenScreen() {
  if (SystemUiFlags.InputLocked) return kTargetLocked;
  const ScreenRow* row = FirstOpenScreen();
  return row ? row->target : kTargetPlay;
}

void OnMouseMove(i32 x, i32 y, i32 wheel) {
  const InputTarget target = RouteMouse();
  if (target == kTargetPlay) {
    MouseMovePlay(x, y, wheel);
    return;
  }
  ClearClickMapHover();
  BarHoverId = 0;
  if (target != kTargetSystemMenu) SetSystemMenuHover(0);
  if (target == kTargetYesNo) {
    const i32 before = YesNoSelection();
    const i32 hit = YesNoHitTest(x, y);
    if (hit != before) {
      SetYesNoSelection(hit);
      if (hit >= 0) PlaySystemSound(kSoundCursor);
    }
    return;
  }
  const ScreenRow* row = ScreenRowOf(target);
  if (row && ScreenGateOpen(*row, row->mouseGate)) row->mouse(x, y, wheel);
}

void OnLeftClick(i32 x, i32 y) {
  if (YesNoOpen) {
    if (!TransitionRunning() && YesNoSelection() >= 0) BeginYesNoClose();
    return;
  }
  if (IsSkippableScriptRunning()) SkipScript();
  const InputTarget target = RouteMouse();
  if (target == kTargetPlay) {
    LeftClickPlay(x, y);
    return;
  }
  const ScreenRow* row = ScreenRowOf(target);
  if (row && ScreenGateOpen(*row, row->clickGate)) row->click(x, y);
}

void OnRightClick() {
  const InputTarget target = RouteMouse();
  if (target == kTargetYesNo) {
    if (!TransitionRunning()) {
      SetYesNoSelection(3);
      BeginYesNoClose();
    }
    return;
  }
  if (target == kTargetPlay) {
    RightClickPlay();
    return;
  }
  const ScreenRow* row = ScreenRowOf(target);
  if (row && ScreenGateOpen(*row, row->rightGate)) row->rightClick();
}
