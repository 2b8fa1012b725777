#include "screens/frame_composer.h"

#include <algorithm>

#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/graphics/chips.h"
#include "platform/graphics/surface_slots.h"
#include "state/user_settings.h"
#include "platform/movie/movie_player.h"
#include "message/backlog.h"
#include "message/choice_window.h"
#include "message/message_draw.h"
#include "screens/config_screen.h"
#include "screens/screen_framework.h"
#include "screens/screen_table.h"
#include "screens/system_menu.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/captions.h"
#include "script/stage/crosshairs.h"
#include "script/stage/effect_manager.h"
#include "script/stage/final_pass.h"
#include "script/stage/fairy_sparkles.h"
#include "script/stage/fog.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/plane_filters.h"
#include "script/stage/screen_effect.h"
#include "script/stage/screen_frame.h"
#include "script/stage/ticker.h"
#include "script/stage/transitions.h"
#include "script/stage/weather.h"
#include "script/vm/script_se_channels.h"
#include "state/system_ui_flags.h"
#include "script/stage/plane_anim.h"
#include "script/stage/plane_motion.h"
#include "script/stage/stage_damage.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"


namespace {

constexpr Rect kFullRect{0, 0, 1280, 720};

// Slot 1 mostly still holds the capture from the pass before: only where
// either was written since (the windows drawn over slot 1, a new composition)
// can they differ, and only the differing spans there are written. The copy
// waits for the first use of slot 1, so that a message window drawn over the
// same place again spares it.
void ShowCapture() {
  static int synced = -1;  // the capture slot 1 was last made equal to
  const int shown = int(TransitionState.shownSlot);
  // A new composition in the other capture slot differs from the one slot 1
  // holds (unwritten since slot 1 was made equal to it) only where the stage
  // changed.
  Rect moved[kSlotCopyParts - 1];
  int count = -1;
  if (shown != synced && synced >= 0) {
    const HostSurface* held = SlotSurfaceAsIs(synced);
    const Rect written = held ? HostSurfaceDamage(held, kDamageScreenImage) : Rect{0, 0, 0, 0};
    if (held && written.left >= written.right)
      count = CaptureSlotDifference(shown, synced, moved, kSlotCopyParts - 1);
  }
  if (count >= 0 ? DeferSlotSyncMoved(kSlotScreenImage, shown, kDamageScreenImage, &kFullRect, moved, count)
                 : DeferSlotSync(kSlotScreenImage, shown, kDamageScreenImage, shown != synced, &kFullRect)) {
    synced = shown;
    return;
  }
  synced = -1;
  BlitWholeSlot(kSlotScreenImage, shown);
}

// A row of the screen table, the yes/no box or the return to the game.
bool AnyScreenOpen() { return FirstOpenScreen() || YesNoOpen || ReturningToGame; }

// An open screen with its own drawing is drawn into the next capture slot
// whenever it asked for it.
void RedrawScreen(const ScreenRow& screen) {
  if (!screen.draw || !SystemUiFlags.MenuRedraw) return;
  screen.draw();
  ExchangeCaptureSlots();
  SystemUiFlags.MenuRedraw = 0;
}

// Step 4 of the frame: an open screen is drawn instead of the stage.
// Returns true when the frame goes on to the dialogs, false when the stage
// is drawn as if no screen were open.
bool DrawOpenScreens(int rawSteps, u32 now) {
  u32 configDrew = 0;
  if (ConfigOpen && !TransitionState.on) {
    configDrew = DrawConfig(rawSteps, SystemUiFlags.MenuFullRedraw);
    SystemUiFlags.MenuFullRedraw = 0;
    ConfigRedraw = 0;
  }
  if (TransitionState.on) {
    StepTransition(now);
    return true;
  }
  // A screen row that holds the frame is drawn even while the return to the
  // game is still pending.
  const ScreenRow* screen = FirstOpenScreen();
  if (screen && screen->holdsFrame) {
    RedrawScreen(*screen);
    ShowCapture();
    return true;
  }
  if (ReturningToGame) {
    ReturningToGame = 0;
    ComposeStage(0);
    ExchangeCaptureSlots();
    ResumeGameClock(0);
    return false;
  }
  if (screen && screen->draw) {
    RedrawScreen(*screen);
  } else {
    if (configDrew) ExchangeCaptureSlots();
    if ((SystemMenuOpen || (YesNoOpen && !ConfigOpen)) && SystemUiFlags.MenuRedraw) {
      const int slot = CaptureDialogBackdrop();
      if (slot == int(TransitionState.nextSlot)) BlitWholeSlot(int(TransitionState.shownSlot), slot);
      SystemUiFlags.MenuRedraw = 0;
    }
  }
  ShowCapture();
  return true;
}

struct FrameSnapshot {
  bool transition, effectA, effectB, viewTween2;
};

// Sprites of tone modes 18 and 19 carry fresh noise every frame.
bool AnyNoiseSprite() {
  for (int p = 1; p < kPlaneCount; ++p)
    if (StagePlanes[p].present && (StagePlanes[p].toneMode == 18 || StagePlanes[p].toneMode == 19)) return true;
  return false;
}

// Step 5: the stage into slot 1. Returns whether the message text must be rendered again.
bool DrawStage(u32 dtMs, u32 now, FrameSnapshot* snap) {
  bool stageChanged = false;
  if (MoviePlayMode == 1 || MoviePlayMode == 2) {
    if (UpdateMovieFrame(kSlotScreenImage, &kFullRect, GetScriptVar(kVarMovieLoopValue))) {
      MoviePlayMode = 0;
      ReleaseMovie();
      ComposeStage(0);
      ExchangeCaptureSlots();
      ShowCapture();
      stageChanged = true;
    }
    *snap = FrameSnapshot{};
    return stageChanged;
  }
  u32 animChanged = 0;
  bool kindRedraw = false;
  if (TransitionState.on) {
    if (MoviePlayMode >= 3) ComposeStage(0);
    StepTransition(now);
    if (GetScriptVar(kVarKeepWindow)) stageChanged = true;
  } else {
    animChanged = TickPlaneAnimations(0, now);
    kindRedraw = AnyNoiseSprite();
  }
  bool dirty = false;
  if (ViewState.tween1On || ViewState.tween2On) {
    UpdateViewTweens();
    dirty = true;
  }
  if (!TransitionState.on) {
    if (PlaneMotionState.on && TickPlaneMotion()) dirty = true;
    if (PlaneTweenState.on && UpdatePlaneTweens()) dirty = true;
    if (MoviePlayMode >= 3) dirty = stageChanged = true;
    const int filter = GetScriptVarSigned(kVarFilterMode);
    if (IsFogActive() && filter != 6) dirty = stageChanged = true;
    if (filter == 7) dirty = stageChanged = true;
  }
  if (dirty) {
    ComposeStage(0);
    ExchangeCaptureSlots();
  }
  if ((animChanged || kindRedraw) && !PlaneMotionState.on && !PlaneTweenState.on && !ViewState.tween1On &&
      !ViewState.tween2On && !TransitionState.on) {
    if (animChanged)
      for (int p = 0; p < kPlaneCount; ++p)
        if (StagePlanes[p].present && StagePlanes[p].transformOn) StagePlanes[p].transformDirty = 1;
    ComposeStage(0);
    stageChanged = true;
    ExchangeCaptureSlots();
  }
  if (!TransitionState.on) ShowCapture();
  if (IsFogActive()) AdvanceFogEffect(dtMs);
  return stageChanged;
}

// The window rectangles the overlays report drawing over.
struct WindowRects {
  Rect message, messageWindow, choice, face;
};

WindowRects GetWindowRects() {
  Point pos{0, 0};
  GetMessageWindowPos(&pos);
  const i32 x = pos.x, y = pos.y;
  WindowRects r;
  r.messageWindow = Rect{x, y, x + 1280, y + 224};
  r.message = NovelPageState.novelMode ? kFullRect : r.messageWindow;
  r.choice = Rect{352, 35, 928, 435};
  r.face = Rect{x - 47, y + 8, x + 125, y + 180};
  return r;
}

struct ChoiceFlags {
  u32 a = 1, b = 1;
};

void RedrawMessageLayer() {
  RenderMessageText(1);
  MessageState.newPage = 1;
}

// Step 6: effects over slot 1. Returns whether a counting screen effect ran.
bool DrawEffectsOver(int steps, u32 dtMs, bool stageChanged, ChoiceFlags* cf) {
  if (IsFairyEffectActive()) {
    DrawFairyEffect(dtMs);
    stageChanged = true;
  }
  if (DrawWeather(steps)) stageChanged = true;
  const WindowRects rects = GetWindowRects();
  const bool keepWindow = GetScriptVar(kVarKeepWindow) && MessageWindowState.visible;
  if (EffectManagerExists()) {
    const u32 bits = DrawEffects(&rects.message, &rects.choice, &rects.face);
    if (MessageState.active || ChoiceMenu.open || keepWindow) {
      if (bits & 1) {
        RenderMessageText(1);
        if (MessageState.active || keepWindow) MessageState.newPage = 1;
        if (ChoiceMenu.open) {
          cf->b = ChoiceMenu.redrawMessage;
          ChoiceMenu.redrawMessage = 1;
        }
      }
      if ((bits & 2) && ChoiceMenu.open) {
        cf->a = ChoiceMenu.redrawBox;
        ChoiceMenu.redrawBox = 1;
      }
      if (bits & 4) ClearFaceWindowShown();
    }
  }
  if (TickerExists()) {
    AdvanceTicker(steps);
    const u32 bits = DrawTicker(&rects.messageWindow, &rects.choice, &rects.face);
    if (bits & 1) {
      if (MessageState.active) {
        RenderMessageText(1);
        MessageState.newPage = 1;
      }
      if (ChoiceMenu.open) {
        cf->b = ChoiceMenu.redrawMessage;
        ChoiceMenu.redrawMessage = 1;
      }
    }
    if ((bits & 2) && ChoiceMenu.open) {
      cf->a = ChoiceMenu.redrawBox;
      ChoiceMenu.redrawBox = 1;
    }
    if (bits & 4) ClearFaceWindowShown();
  }
  if (DrawCrosshairs(dtMs) || stageChanged) {
    cf->a = ChoiceMenu.redrawBox;
    cf->b = ChoiceMenu.redrawMessage;
    RedrawMessageLayer();
    ClearFaceWindowShown();
  }
  const bool counting = ScreenEffectState.kind != 0 && ScreenEffectState.repeats > 0 && GetScriptVar(kVarKeepWindow);
  UpdateScreenEffect(steps);
  if (RenderScreenFrame(dtMs) && !MessageState.newPage) {
    RedrawMessageLayer();
    ClearFaceWindowShown();
  }
  return counting;
}

void DrawMessage(int steps, int fromBacklog, u32 dtMs) {
  if (NovelPageState.novelMode)
    DrawNovelMessage(steps, fromBacklog, dtMs);
  else
    DrawMessageWindow(steps, fromBacklog, dtMs);
}

// Step 7: the message, choice and face windows.
void DrawWindows(int steps, int rawSteps, u32 dtMs, const FrameSnapshot& snap, bool counting, const ChoiceFlags& cf) {
  const bool held = snap.transition || snap.effectA || snap.effectB || snap.viewTween2 || counting;
  const bool waits = TimedPause.on || ScriptTimer.waiting || IsAwaitedSePlaying();
  if (!held && !waits) {
    DrawChoiceWindow(steps, cf.a, cf.b);
    DrawMessage(steps, 0, dtMs);
    DrawFaceWindow();
    DrawClickWait();
    return;
  }
  const bool animating = MessageWindowState.animating != 0;
  if (animating) DrawMessage(rawSteps, 0, dtMs);
  if (GetScriptVar(kVarKeepWindow) && MessageWindowState.visible) {
    if (BacklogEntryCount() >= 1) {
      MessageRedrawPending = 1;
      DrawMessage(steps, 1, dtMs);
      if (!NovelPageState.novelMode) DrawFaceWindow();
    }
  } else if (!animating && !snap.transition && (snap.effectA || snap.effectB) &&
             (PlaneMotionState.keepWindow || PlaneTweenState.keepWindow)) {
    MessageRedrawPending = 1;
    DrawMessage(rawSteps, 0, dtMs);
    DrawFaceWindow();
    DrawClickWait();
  }
  if (ChoiceFadeState.active) DrawChoiceWindow(rawSteps, 1, 1);
}

}  // namespace

void FrameSteps(u32 dtMs, int* steps, int* rawSteps) {
  const u32 raw = std::max<u32>(dtMs / 15, 1);
  *rawSteps = int(std::min<u32>(raw, 1u << 20));
  *steps = int(std::min<u32>(raw, 8));
}

void DrawFrame(u32 dtMs, u32 nowMs, i32 skipKeyHeld) {
  int steps = 1, rawSteps = 1;
  FrameSteps(dtMs, &steps, &rawSteps);

  if (IsChipTransitionRunning()) {
    UpdateChipEffects(dtMs);
    RunFinalPass(1);
    return;
  }

  if (MoviePlayMode == 3) UpdateMovieFrame(kSlotBackground, &kFullRect, GetScriptVar(kVarMovieLoopValue));
  if (MoviePlayMode == 4) UpdateMovieFrame(kSlotView, &ViewState.dst, GetScriptVar(kVarMovieLoopValue));

  FrameSnapshot snap{TransitionState.on != 0, PlaneMotionState.on != 0, PlaneTweenState.on != 0,
                     ViewState.tween2On != 0};
  bool stageChanged = false;
  bool countingEnded = false;
  bool screenDrawn = false;
  if (AnyScreenOpen() && MoviePlayMode != 1 && MoviePlayMode != 2) screenDrawn = DrawOpenScreens(rawSteps, nowMs);
  if (!screenDrawn) {
    stageChanged = DrawStage(dtMs, nowMs, &snap);
    ChoiceFlags cf;
    const bool counting = DrawEffectsOver(steps, dtMs, stageChanged, &cf);
    DrawWindows(steps, rawSteps, dtMs, snap, counting, cf);
    UpdateModeIcons(dtMs, skipKeyHeld);
    DrawCaptions(dtMs);
    countingEnded = counting && !(ScreenEffectState.kind != 0 && ScreenEffectState.repeats > 0);
    if (countingEnded) MessageState.newPage = 1;
  }
  DrawSystemMenu(steps);
  if (IsOverlayPictureOn()) DrawOverlayPicture(nowMs);
  if (YesNoOpen || IsYesNoFading()) DrawYesNo(steps);
  RunFinalPass(0);
}

void RestoreDisplayAssets() {
  DialogBackdropReady = 0;
  ClearFaceWindowShown();
  TransitionState.on = 0;
  if (TickerExists()) InvalidateTickerPicture();
  InvalidateCaptionPictures();
  InvalidateFogPicture();
  FillSlotColor(kSlotDarkFill, 0x00402000);
  for (int p = 0; p < kPlaneCount; ++p) {
    StagePlane& plane = StagePlanes[p];
    if (plane.filterStrength) ApplyPlaneFilter(p, plane.filterKind, plane.filterStrength, 1);
    if (plane.transformOn) plane.transformDirty = 1;
  }
  if (!AnyScreenOpen()) {
    ComposeStage(0);
  } else {
    if (MoviePlayMode == 3) UpdateMovieFrame(kSlotBackground, &kFullRect, GetScriptVar(kVarMovieLoopValue));
    SystemUiFlags.MenuFullRedraw = 1;
    // The open screen's base composed over the scene again; the settings
    // screen draws itself, a screen that holds the frame is drawn at once.
    const ScreenRow* screen = FirstOpenScreen();
    bool redraw = true;
    if (screen && screen->backdropMask) {
      CaptureSceneForMenu(0, 0);
      LoadMenuFrames(screen->backdropMask(), 0, screen->backdropAlpha ? screen->backdropAlpha() : 255);
      if (screen->holdsFrame && screen->draw) screen->draw();
      redraw = !screen->holdsFrame && screen->draw;
    } else if (SystemMenuOpen || YesNoOpen) {
      DialogBackdropReady = 0;
    }
    if (redraw) SystemUiFlags.MenuRedraw = 1;
  }
  ExchangeCaptureSlots();
}
