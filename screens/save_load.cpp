// Loading a slot save: the whole file is read and checked first; only a file
// that passes every check replaces the running game, which is then rebuilt
// from the names its blocks hold.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "message/backlog.h"
#include "message/bar_buttons.h"
#include "message/glyph_fade.h"
#include "message/message_draw.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "message/voices.h"
#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/host/sjis.h"
#include "platform/movie/movie_player.h"
#include "resources/program_texts.h"
#include "screens/auto_save.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "screens/save_format.h"
#include "screens/system_menu.h"
#include "state/system_ui_flags.h"
#include "script/stage/fairy_sparkles.h"
#include "script/stage/captions.h"
#include "script/stage/depth_picture.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/plane_anim.h"
#include "script/stage/plane_motion.h"
#include "script/stage/plane_pictures.h"
#include "script/stage/plane_filters.h"
#include "script/stage/screen_frame.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/transitions.h"
#include "script/stage/weather.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_file.h"
#include "script/vm/script_se_channels.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "shell/string_table.h"
#include "state/user_settings.h"

namespace {

constexpr i32 kLoadTransitionKind = 43;
constexpr u32 kLoadTransitionMs = 500;
// Running animations start over this long after the load, as its transition ends.
constexpr u32 kAnimRestartDelayMs = 500;

std::string FileTitle(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The box speaks the player's language; the reason, in the program's own
// words, is for whoever reads standard error.
void ReportRefusedSave(const std::string& path, const char* why) {
  fprintf(stderr, "keltivane: save %s refused: %s\n", path.c_str(), why ? why : "unknown reason");
  fflush(stderr);
  std::string text = Utf8ToSjis(kSaveLoadErrorUtf8);
  ShowMessage(nullptr, kBoxIconStop, kProductFullTitle, text.c_str(), FileTitle(path).c_str());
}

// A file the loaded scene names and that is gone: the game goes on without
// it, and the player is told.
void ReportMissingAsset(const char* name) {
  ShowMessage(nullptr, kBoxIconStop, kProductFullTitle, GetResString(15), name);
}

// Everything of the running scene that the blocks are about to replace.
void TearDownScene() {
  CloseMovie();
  MoviePlayMode = 0;
  // The frames go while the planes still say which are animated.
  ClearPlaneAnims();
  ResetStagePlanes();
  FreeDepthPicture();
  FreeTransitionRuleMask();
  FreeOverlayPicture();
  FreeMaskBuffer(&ViewMask);
  ReleaseSlot(kSlotView);
  ScreenTintCounter = TimeCounter{};
  FreeFace();
  std::memset(&FaceWindow, 0, sizeof FaceWindow);
  ClearPageLinkRects();
  StopCaptions();
  FreeWeatherFilter();
  ClearFairyEffect();
  // A screen effect may have moved the window; the loaded scene starts with it home.
  GameSettings.MsgPos[0] = MsgPosDefault[0];
  GameSettings.MsgPos[1] = MsgPosDefault[1];
  ScriptTimer.waiting = 0;
  ChoiceFadeState.active = 0;  // the rows of the menu left behind
  ClearClickMap();
}

// The message as a fresh page: nothing skipping, nothing fading, typed anew.
void ResetMessageAfterLoad() {
  ClearGlyphFades();
  MessageState.skip = MessageState.readSkip = MessageState.readSkipCancelled = 0;
  MessageState.skipToggle = MessageState.hiddenByUser = 0;
  MessageState.isRead = 1;
  ResetBarButtons();
  BacklogScreenOpen = 0;
  FillSlotColor(kSlotAdvText, 0);
  if (u8* layer = AdvLayer()) std::memset(layer, 0, kAdvLayerBytes);
  RenderMessageText(0);
}

// A plane's picture (or animation frames) and, for sprites, its mask from
// the names it holds; an animation's frames keep the places the script gave
// them.
bool RebuildPlane(const u8* body, int p, std::string* missing) {
  StagePlane& plane = StagePlanes[p];
  if (plane.transformOn) plane.transformDirty = 1;
  if (!plane.present) return true;
  if (!ReloadPlanePicture(p)) {
    *missing = std::string(plane.animated ? PlaneAnims[p].name : plane.name) + ".zel";
    return false;
  }
  if (!plane.animated) return true;
  for (int f = 0; f < kAnimMaxFrames; ++f) {
    const Point at = SaveBodyAnimFramePlace(body, p, f);
    PlaneAnims[p].frames[f].x = at.x;
    PlaneAnims[p].frames[f].y = at.y;
  }
  // Running sequences start again from their first entry once the load's
  // transition is over.
  const u32 start = HostTimeMs() + kAnimRestartDelayMs;
  for (AnimSequenceState& st : PlaneAnims[p].states) {
    if (!st.active) continue;
    st.currentFrame = 0;
    st.startTime = start;
  }
  return true;
}

bool RebuildExtra(int k, std::string* missing) {
  PlaneExtra& e = PlaneExtras[k];
  if (!e.name[0]) return true;
  std::string picture = std::string(e.name) + ".zel";
  char archive[32];
  ResolveSpriteArchive(picture.c_str(), archive, sizeof archive);
  *missing = picture;
  if (!LoadImageToSlot(picture.c_str(), kSlotPlaneExtra.first + k, 1, archive, 0)) return false;
  *missing = std::string(e.name) + ".msk";
  MaskBuffer& m = PlaneExtraMasks[k];
  return LoadMaskBuffer(archive, missing->c_str(), 1, &m.raw, &m.plane, &m.width, &m.height) != 0;
}

// The pictures, effects and window of the loaded blocks. Returns false with
// the name of the first file that could not be opened.
bool RebuildScene(const u8* body, std::string* missing) {
  ResetMessageAfterLoad();
  for (int p = 0; p < kPlaneCount; ++p)
    if (!RebuildPlane(body, p, missing)) return false;
  if (DepthPicture.on && !LoadDepthPicture(DepthPicture.name, DepthPicture.depth)) {
    *missing = std::string(DepthPicture.name) + ".zel";
    return false;
  }
  if (TransitionRuleMask.loaded) {
    TransitionRuleMask.loaded = 0;
    if (!LoadTransitionRuleMask(TransitionRuleMask.name)) {
      *missing = std::string(TransitionRuleMask.name) + ".msk";
      return false;
    }
  }
  // The view keeps its saved windows and tweens; only its picture and mask
  // come back (a view movie is opened again below instead).
  if (ViewState.name[0] && !LoadViewPicture(ViewState.name, ViewState.overlayBits)) {
    *missing = std::string(ViewState.name) + ".zel";
    return false;
  }
  if (OverlayPicture.on) {
    // The picture comes back at its place; a slide goes on where it was.
    const OverlayPictureBlock saved = OverlayPicture;
    if (!LoadOverlayPicture(saved.x, saved.y, saved.name)) {
      *missing = std::string(saved.name) + ".zel";
      return false;
    }
    OverlayPicture.slide = saved.slide;
  }
  const std::string table = ClickMap.fileName;
  if (!RestoreClickMap()) {
    *missing = table;
    return false;
  }
  if (FaceWindow.on && !LoadFace(FaceWindow.name)) {
    *missing = FaceWindow.name;
    return false;
  }
  if (WeatherState.filterName[0] && !ReloadWeatherFilter()) {
    *missing = std::string(WeatherState.filterName) + ".fil";
    return false;
  }
  // Running effects go on from where they were when the save was made.
  const u32 now = HostTimeMs();
  if (PlaneMotionState.on) PlaneMotionState.startTime = now - SaveBodyEffectElapsed(body, 0);
  if (PlaneTweenState.on) PlaneTweenState.startTime = now - SaveBodyEffectElapsed(body, 1);
  if (ScreenTintState.on) RestartTintCounter();
  RestartBgm();
  // A looping movie opens again where it was; one that cannot is dropped.
  if (MoviePlayMode == 3 || MoviePlayMode == 4) {
    if (!RestoreSavedMovie(MoviePlayMode, MovieName, SaveBodyMoviePosition(body))) {
      ReportMissingAsset(MovieName);
      std::memset(MovieName, 0, sizeof MovieName);
    }
  } else {
    MoviePlayMode = 0;
  }
  // The voices of the scene left behind fade out, without moving a mouth;
  // the effects that were looping or awaited sound again.
  std::memset(LipSync, 0, sizeof LipSync);
  FadeOutVoices();
  RestoreSeChannels();
  for (int k = 0; k < kSpritePlaneCount; ++k)
    if (!RebuildExtra(k, missing)) return false;

  std::memset(&AutoModeState, 0, sizeof AutoModeState);
  // Auto mode is off after a load, yet the message on screen keeps its
  // length: switched on again, it waits for all of the text.
  if (MessageState.active) AutoModeState.textLength = u32(strnlen(MessageState.text, kMessageBytes - 1));
  AutoSaveRequested = 0;
  BarQuickSaved = 0;
  if (!MessageState.active && !ChoiceMenu.open) MessageWindowState.visible = 0;
  if (ChoiceMenu.open && BacklogEntryCount() > 0) MessageWindowState.visible = 1;

  // The loaded frame style fades in with the load's transition.
  SetScreenFrame(GetScriptVar(kVarScreenFrame));
  ComposeStage(0);
  // A background fading under effect A or B fades against the partner its
  // start prepared. The picture shown at that start is not in the save: for a
  // fade-in the loaded scene, as just composed, stands in for it.
  if (const u32 effects = PlaneEffectsOn()) {
    PrimeCrossfadeSlot(effects, int(TransitionState.nextSlot));
    ComposeStage(0);
  }
  StartTransition(kLoadTransitionKind, kLoadTransitionMs);
  if (MessageState.active) {
    MessageWindowState.visible = 1;
    MessageWindowState.animating = 0;
  }
  LoadSystemMenu(1);
  return true;
}

}  // namespace

namespace {
// Set when the last load failed after the running game was already replaced.
int LastLoadTornDown = 0;
}  // namespace

int LoadGameTornDown() { return LastLoadTornDown; }

int LoadGame(int slot, int isAuto) {
  LastLoadTornDown = 0;
  std::string path = SaveFilePath(slot, isAuto);
  if (path.empty() || !HostFileExists(path)) return 0;
  std::vector<u8> file;
  if (!HostReadFile(path, &file, kSaveFileMaxBytes)) {
    ReportRefusedSave(path, "the file cannot be read whole or is too long");
    return 0;
  }
  size_t thumbnail = 0;
  std::vector<u8> script;
  u32 fromPatch = 0;
  if (const char* why = CheckSaveFile(file, &thumbnail, &script, &fromPatch)) {
    ReportRefusedSave(path, why);
    return 0;
  }

  // From here on the save replaces the running game. Its start times are on
  // the saving process's clock; the stamp says where that clock stood.
  u8* body = file.data() + thumbnail;
  MoveSavedStartTimes(body, HostTimeMs() - SaveBodyStamp(body));
  TearDownScene();
  ReadSaveBody(body);
  SanitizeSoundRecords();
  if (!InstallScript(SaveBodyScriptName(body), script, fromPatch)) {
    LastLoadTornDown = 1;
    ReportMissingAsset(SaveBodyScriptName(body));
    return 0;
  }
  ScriptState.ip = SaveBodyScriptOffset(body);
  std::string missing;
  if (!RebuildScene(body, &missing)) {
    LastLoadTornDown = 1;
    ReportMissingAsset(missing.c_str());
    return 0;
  }
  return 1;
}
