/*
 * Tears down the running play-through in one call and leaves the title script loaded in its place.
 * GoToTitle first stops the movie, voices and script sounds, then clears the stage records and
 * their mask buffers, then the message, choice and timer state, and at the end loads the system
 * menu and the title script. The helpers keep nothing of their own: each one resets a group of
 * global records that other modules also use. Order counts where a step reads what a later store
 * clears, as with the movie mode and the window's visible flag.
 */
#include "screens/return_to_title.h"

#include <cstddef>
#include <cstring>

#include "message/backlog.h"
#include "message/bar_buttons.h"
#include "message/glyph_fade.h"
#include "message/message_draw.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "message/typewriter.h"
#include "message/voices.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/system_pictures.h"
#include "platform/graphics/surface_slots.h"
#include "platform/input/input_dispatch.h"
#include "platform/movie/movie_player.h"
#include "platform/sound/sound_system.h"
#include "screens/auto_save.h"
#include "screens/screen_framework.h"
#include "platform/graphics/main_window.h"
#include "screens/system_menu.h"
#include "state/system_ui_flags.h"
#include "script/stage/captions.h"
#include "script/stage/crosshairs.h"
#include "script/stage/depth_picture.h"
#include "script/stage/effect_manager.h"
#include "script/stage/fairy_sparkles.h"
#include "script/stage/fog.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/plane_anim.h"
#include "script/stage/screen_effect.h"
#include "script/stage/screen_frame.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/ticker.h"
#include "script/stage/transitions.h"
#include "script/stage/weather.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_file.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_se_channels.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"

namespace {

// The bytes of a plane that a return to the title clears: from the scale
// factors to the end (scales, angle, transform, bounds, buffers, tween; the
// scales stay 0 until a picture is loaded again), and the motion words.
constexpr size_t kPlaneTransformBytes = 192;
// These 48 bytes lie directly before xScale, so together with the 192 above they cover the record
// from motionOn to its end without a gap.
constexpr size_t kPlaneMotionBytes = 48;
constexpr size_t kPlaneNameBytes = 13;
// Both asserts tie the byte counts to the record's layout: a field added or moved in StagePlane
// stops the build here instead of making the memsets clear the wrong bytes.
static_assert(offsetof(StagePlane, xScale) + kPlaneTransformBytes == sizeof(StagePlane));
static_assert(offsetof(StagePlane, motionOn) + kPlaneMotionBytes == offsetof(StagePlane, xScale));

// The mode tells which slot the movie occupies, so the slot is chosen before the mode goes back to
// 0. Mode 3 releases the background slot, mode 4 the view slot, and any other non-zero mode the
// movie slot. With mode 0 nothing is released.
void ReleaseMovieForTitle() {
  if (MoviePlayMode == 0) return;
  const int slot = MoviePlayMode == 3 ? kSlotBackground : MoviePlayMode == 4 ? kSlotView : kSlotMovie;
  ReleaseSlot(slot);
  ReleaseMovie();
  MoviePlayMode = 0;
}

// Both masks of a plane are freed along with its record. The memsets touch just the name and the
// two byte ranges, so fields outside them keep their values here.
void ClearPlanes() {
  for (int p = 0; p < kPlaneCount; ++p) {
    StagePlane& plane = StagePlanes[p];
    FreePlaneMask(&PlaneMasks[p]);
    FreePlaneMask(&PlaneTransformMasks[p]);
    std::memset(plane.name, 0, kPlaneNameBytes);
    std::memset(reinterpret_cast<u8*>(&plane) + offsetof(StagePlane, xScale), 0, kPlaneTransformBytes);
    std::memset(reinterpret_cast<u8*>(&plane) + offsetof(StagePlane, motionOn), 0, kPlaneMotionBytes);
  }
  // Extra pictures are counted by sprite plane: extra k has the slot k places after
  // kSlotPlaneExtra.first, and its pointer words are zeroed once its mask is freed.
  for (int k = 0; k < kSpritePlaneCount; ++k) {
    ReleaseSlot(kSlotPlaneExtra.first + k);
    FreePlaneMask(&PlaneExtraMasks[k]);
    PlaneExtras[k].on = 0;
    PlaneExtras[k].maskRaw = PlaneExtras[k].maskPlane = 0;
    std::memset(PlaneExtras[k].name, 0, sizeof PlaneExtras[k].name);
  }
}

// Fields are reset one by one instead of zeroing the whole record, because the size has to return
// to 100 percent, not 0. The text and the speaker name stay in the record.
void ClearMessageForTitle() {
  ClearGlyphFades();
  ResetBarButtonStates();
  MessageState.sizePercent = 100;
  MessageState.pageEnd = 0;
  MessageState.timedOn = 0;
  MessageState.readSkipCancelled = 0;
  MessageState.hiddenByUser = 0;
  MessageState.active = 0;
  MessageState.readSkip = 0;
  MessageState.skip = 0;
  MessageState.waiting = 0;
}

// The hide animation is armed only for a window that is visible, outside novel mode and not left
// through a screen. That test reads visible and novelMode, so the stores that clear them have to
// follow it.
void HideWindowForTitle(int fromScreen) {
  const bool skipping = MessageState.skip || MessageState.readSkip;
  if (!NovelPageState.novelMode && !fromScreen && !skipping && MessageWindowState.visible && !EffectsSkipped()) {
    MessageWindowState.animating = 1;
    MessageWindowState.direction = 0;
    MessageWindowState.fadeStep = 1;
  }
  MessageWindowState.hideFinished = 0;
  // The window counts as hidden at once, even when the animation has just been armed.
  MessageWindowState.visible = 0;
  NovelPageState.novelMode = 0;
  NovelPageState.modeSwitchFading = 0;
  BarQuickSaved = 0;
}

// The tint stops; the view loses its picture and both tweens; the picture
// scroll mode ends.
void ResetViewAndTint() {
  StopScreenTint();
  std::memset(&ScreenTintState, 0, sizeof ScreenTintState);
  std::memset(ViewState.name, 0, sizeof ViewState.name);
  FreeMaskBuffer(&ViewMask);
  ViewState.on = ViewState.tween1On = ViewState.tween2On = 0;
  BackgroundScroll = 0;
}

// Runs after the title script has loaded and before the stage is composed, so the first title
// picture shows no plane and no view of the old scene.
void ResetStageDefaults() {
  PlaneScaleCentre = Point{640, 360};
  ZoomTarget = Point{640, 360};
  // Plane 0 only loses its present flag; the planes from 1 up also drop their additive and tone
  // modes.
  StagePlanes[0].present = 0;
  for (int p = 1; p < kPlaneCount; ++p) {
    StagePlanes[p].present = 0;
    StagePlanes[p].additive = 0;
    StagePlanes[p].toneMode = 0;
  }
  ViewState.on = 0;
  ViewState.tween1On = 0;
  ViewState.tween2On = 0;
}

}  // namespace

int GoToTitle(int fromScreen) {
  // Sound and pictures of the scene.
  ReleaseMovieForTitle();
  FadeOutVoiceBank(-1);
  StopScriptSounds(1000);
  ClearPlaneAnims();
  FreeOverlayPicture();
  ReleaseWeather();
  FreeEffectDefinitions();
  StopTicker();
  // The play state.
  ClearCrosshairs();
  // A zeroed stack has depth 0, so the title script has no caller of the old story to return to.
  std::memset(&ScriptCallStack, 0, sizeof ScriptCallStack);
  ScreenEffectState.kind = 0;
  GameSettings.MsgPos[0] = MsgPosDefault[0];
  GameSettings.MsgPos[1] = MsgPosDefault[1];
  // With on at 0, a save made from here writes an elapsed time of 0 for both effects.
  PlaneMotionState.on = PlaneMotionState.delayPending = 0;
  PlaneTweenState.on = PlaneTweenState.delayPending = 0;
  ResetViewAndTint();
  ClearPlanes();
  ReleaseDepthPicture();
  ClearMessageForTitle();
  std::memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
  ClearBacklog();
  std::memset(&ScriptTimer, 0, sizeof ScriptTimer);
  std::memset(&AutoModeState, 0, sizeof AutoModeState);
  // The play-through's mouths, sound-effect channels and tones go with it:
  // a save made at the title must not bring back a loop or a tint of the
  // story left behind.
  std::memset(LipSync, 0, sizeof LipSync);
  std::memset(ScriptSeChannels, 0, sizeof ScriptSeChannels);
  std::memset(PlaneToneModes, 0, sizeof PlaneToneModes);
  ClearClickMap();
  FreeFace();
  std::memset(&FaceWindow, 0, sizeof FaceWindow);
  // A pending auto save is dropped, as the state it was asked for is gone.
  AutoSaveRequested = 0;
  HideWindowForTitle(fromScreen);
  ClearPageLinkRects();
  ResetCharPauseCounter();
  SetScriptVar(kVarTimedTyping, 0);
  SetCursorKind(0);
  FadeOutScreenFrame();
  SetScriptVar(kVarFilterMode, 0);
  StopCaptions();
  ClearSparkles();
  StopFog();
  // The title.
  LoadSystemMenu(1);
  // A failure returns before the stage is composed or a transition started.
  if (!LoadScript("title")) return 0;
  ResetStageDefaults();
  // The cleared stage is composed and the capture slots exchanged before the transition starts.
  ComposeStage(0);
  ExchangeCaptureSlots();
  StartTransition(25, 500);
  return 1;
}
