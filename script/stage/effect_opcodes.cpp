// The script's records for what lies over the stage. The state they write
// belongs to the owners they call; these handlers decode, check and route.
#include "script/script_hooks.h"
#include "script/stage/effect_opcodes.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "state/message_state.h"
#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/movie/movie_player.h"
#include "platform/files/plain_name.h"
#include "platform/graphics/system_pictures.h"
#include "script/stage/captions.h"
#include "script/stage/crosshairs.h"
#include "script/stage/effect_manager.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/plane_anim.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_opcodes.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/ticker.h"
#include "script/vm/script_file.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_texts.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "shell/string_table.h"
#include "state/user_settings.h"

namespace {

constexpr size_t kNameField = 16;  // picture names of the face and the view, with their NUL

// Null fails, and the strict comparison keeps a byte for the NUL: 15 characters pass, 16 do not.
// An empty name passes this test.
bool NameFits(const char* name) { return name && strlen(name) < kNameField; }

// A picture the script cannot go on without: string 15 with the file, then the end.
ScriptFlow MissingPicture(const char* file) { return StageLoadFailed(file); }

void RedrawAfterOverlayOff() {
  ScriptHooks.RenderMessageText(1);
  MessageState.newPage = 1;
}

}  // namespace

bool IsPlainMovieName(const char* name) {
  // Null and empty names are refused before their length matters. The name must also fit
  // kMovieNameBytes with its NUL, because OpMovie copies it into MovieName with a plain strcpy
  // once this check has passed.
  if (!name || !name[0] || strlen(name) >= kMovieNameBytes) return false;
  return IsPlainSaveName(reinterpret_cast<const u8*>(name), kMovieNameBytes);
}

// ---- Screen effect and tint ----

ScriptFlow OpScreenEffect(const ScriptRecord& rec, const ScriptContext&) {
  const i32 kind = rec.value[0], repeats = rec.value[1], p4 = rec.value[4];
  if (!StartScreenEffect(kind, repeats, rec.value[2], rec.value[3], p4, rec.value[5], rec.value[6])) return NextRecord(rec);
  // The script yields only for an effect that has a finite number of repeats, or for kind 5 with
  // repeats -2, and then only when p4 is 0. So repeats 3 with p4 0 yields, while repeats 0, or -1
  // with any kind, goes straight on to the next record.
  const bool waits = repeats > 0 || (kind == 5 && repeats == -2);
  return waits && p4 == 0 ? NextRecordYield(rec) : NextRecord(rec);
}

ScriptFlow OpScreenEffectOff(const ScriptRecord& rec, const ScriptContext&) {
  EndScreenEffect();
  return NextRecord(rec);
}

ScriptFlow OpTintOn(const ScriptRecord& rec, const ScriptContext&) {
  StartScreenTint(u32(rec.value[0]), u32(rec.value[1]), rec.value[2] != 0, u32(rec.value[3]));
  return NextRecord(rec);
}

ScriptFlow OpTintUpdate(const ScriptRecord& rec, const ScriptContext&) {
  UpdateScreenTint(u32(rec.value[0]), u32(rec.value[1]), rec.value[2] != 0, u32(rec.value[3]));
  return NextRecord(rec);
}

ScriptFlow OpTintOff(const ScriptRecord& rec, const ScriptContext&) {
  StopScreenTint();
  ScriptHooks.ClearFaceWindowShown();
  return NextRecord(rec);
}

// ---- Overlay and face pictures ----

ScriptFlow OpOverlayLoad(const ScriptRecord& rec, const ScriptContext&) {
  const char* name = rec.str[3];
  const u32 flags = u32(rec.value[0]);
  const i32 x = StageCoordinate(rec.value[1], flags, 1), y = StageCoordinate(rec.value[2], flags, 2);
  // A failed overlay is reported and the script carries on, unlike the face and view pictures,
  // whose failure goes through MissingPicture.
  if (!LoadOverlayPicture(x, y, name)) ReportScriptError(2, name);
  OverlayPicture.reserved = 0;
  return NextRecord(rec);
}

ScriptFlow OpOverlayFree(const ScriptRecord& rec, const ScriptContext&) {
  FreeOverlayPicture();
  return NextRecord(rec);
}

ScriptFlow OpOverlaySlide(const ScriptRecord& rec, const ScriptContext& ctx) {
  SlideOverlayPicture(rec.value[0], rec.value[1], u32(rec.value[2]), ctx.now);
  return NextRecord(rec);
}

ScriptFlow OpFaceLoad(const ScriptRecord& rec, const ScriptContext&) {
  const char* name = rec.str[0];
  // The length test comes first, so LoadFace is not called with a null name or one of 16
  // characters or more.
  if (!NameFits(name) || !ScriptHooks.LoadFace(name)) return MissingPicture(name);
  return NextRecord(rec);
}

ScriptFlow OpFaceFree(const ScriptRecord& rec, const ScriptContext&) {
  ScriptHooks.FreeFace();
  return NextRecord(rec);
}

// ---- The view ----

ScriptFlow OpViewLoad(const ScriptRecord& rec, const ScriptContext&) {
  const u32 flags = u32(rec.value[3]), overlayBits = u32(rec.value[2]);
  const char* name = rec.str[4];
  if (!NameFits(name)) return MissingPicture(name);
  const i32 x = StageCoordinate(rec.value[0], flags, 1), y = StageCoordinate(rec.value[1], flags, 2);
  char file[32];
  // NameFits limits the name to 15 characters, so with ".zel" and the NUL at most 20 of the 32
  // bytes are used.
  snprintf(file, sizeof file, "%s.zel", name);
  const char* archive = ResolveImageArchive(file);
  ZelFrameRecord frame{};
  u32 depth = 0;
  // The frame header is read before ViewState is touched, so a file that cannot be read leaves the
  // view's state as it was.
  if (!ReadZelFrameInfo(file, archive, &frame, &depth, 1, 0)) return MissingPicture(file);
  ViewStateBlock& v = ViewState;
  static_assert(sizeof v.frameRecord == sizeof frame);
  memcpy(v.frameRecord, &frame, sizeof frame);
  const i32 w = i32(frame.width), h = i32(frame.height);
  // The whole picture becomes the source window, and the destination keeps its size: x 100 with a
  // width of 400 gives a right edge of 500. An earlier window set by OpViewRect is therefore
  // replaced even when the picture itself is not loaded again.
  v.full = Rect{0, 0, w, h};
  v.src = v.full;
  v.dst = Rect{x, y, x + w, y + h};
  // The picture is loaded only when the name, compared without regard to case, or the overlay bits
  // differ from what the view holds. Otherwise the record just resets the rectangles and turns the
  // view on.
  if (strcasecmp(v.name, name) != 0 || v.overlayBits != overlayBits) {
    v.overlayBits = overlayBits;
    memset(v.name, 0, sizeof v.name);
    strcpy(v.name, name);
    if (!LoadViewPicture(name, overlayBits)) {
      // The name was stored before the load, so it is emptied on failure. Left in place, it would
      // make a later record for the same picture skip its load.
      v.name[0] = 0;
      return MissingPicture(file);
    }
  }
  v.on = 1;
  v.tween2On = 0;
  return NextRecord(rec);
}

namespace {
// A movie playing in the view stops with it, and takes its mask and picture along.
void ReleaseViewMovie() {
  // MoviePlayMode is the script's mode plus one, so 4 is the movie that PlaceMovieInView set up.
  // Any other movie is left alone.
  if (MoviePlayMode != 4) return;
  CloseMovie();
  MoviePlayMode = 0;
  FreeMaskBuffer(&ViewMask);
  ReleaseSlot(kSlotView);
}
}  // namespace

ScriptFlow OpViewShow(const ScriptRecord& rec, const ScriptContext&) {
  ViewState.on = rec.value[0] != 0;
  if (!ViewState.on) UpdateViewTweens();  // its pan or move lands now
  // This runs whether the record shows or hides the view, so showing it also ends a movie playing
  // there.
  ReleaseViewMovie();
  return NextRecord(rec);
}

ScriptFlow OpViewRect(const ScriptRecord& rec, const ScriptContext&) {
  // A window outside the picture (or of negative size) turns the view off.
  if (!SetViewSource(rec.value[0], rec.value[1], rec.value[2], rec.value[3])) {
    char text[256];
    snprintf(text, sizeof text, ScriptTextViewFrameSize(), ScriptState.name);
    // The box does not end the script: the next record follows as usual.
    ShowScriptBox(kMessageBoxPlain, text);
  }
  return NextRecord(rec);
}

ScriptFlow OpViewMove(const ScriptRecord& rec, const ScriptContext&) {
  StartViewTween2(rec.value[0], rec.value[1], u32(rec.value[2]), rec.value[3], u32(rec.value[4]), rec.value[5],
                  u32(rec.value[6]));
  return NextRecordYield(rec);
}

ScriptFlow OpViewPan(const ScriptRecord& rec, const ScriptContext&) {
  StartViewTween1(rec.value[0], rec.value[1], u32(rec.value[2]));
  return NextRecordYield(rec);
}

// ---- Movies ----

namespace {

// The movie's path: the installation folder (current) or the second data folder.
std::string MoviePath(const char* name) {
  // The bare name is relative to the current folder. Otherwise the second folder is put in front:
  // "D:\data" and "a.mpg" give "D:\data\a.mpg".
  if (GameSettings.InstallType == 2 || !GameSettings.InstallSrc[0]) return name;
  return std::string(GameSettings.InstallSrc) + "\\" + name;
}

// A movie that cannot play is reported and its record passed over, so the script continues after a
// yield instead of ending.
ScriptFlow MovieFailed(const ScriptRecord& rec, int kind, const char* what) {
  ReportScriptError(kind, what);
  return NextRecordYield(rec);
}

// Mode 2: the movie takes plane 0's place on the stage.
void PlaceMovieOnBackground() {
  // Plane 0's animation is dropped before its surface is replaced, as it belongs to the picture
  // the movie displaces.
  DropPlaneAnimation(0);
  CreateSlotSurface(kSlotBackground, 1280, 720);
  StagePlane& p = StagePlanes[0];
  p.present = 1;
  p.transformOn = 0;
  p.xScale = p.yScale = 1.0;
  p.angle = 0.0;
  // The middle of the 1280 by 720 surface; together with scale 1 and angle 0 it leaves the movie
  // without zoom or rotation.
  ZoomCentre = ZoomTarget = Point{640, 360};
  p.overlayBits = 0;
  memset(p.name, 0, sizeof p.name);
  p.srcRect = p.dstRect = Rect{0, 0, 1280, 720};
}

// Mode 3: the movie plays in the view, at the place variables 970 and 971 give.
void PlaceMovieInView() {
  // The old mask must go first, since LoadMaskBuffer below writes new pointers into the same
  // ViewMask fields.
  FreeMaskBuffer(&ViewMask);
  // The right and bottom edges serve as width and height, which relies on the rectangle starting
  // at 0,0. The values belong to the opened movie, so OpenMovie has to come before this.
  const Rect movie = MovieState.movieRect;
  CreateSlotSurface(kSlotView, movie.right, movie.bottom);
  ViewStateBlock& v = ViewState;
  ZelFrameRecord frame{};
  frame.width = u32(movie.right);
  frame.height = u32(movie.bottom);
  memcpy(v.frameRecord, &frame, sizeof frame);
  v.full = v.src = movie;
  const i32 x = i32(GetScriptVarSigned(kVarViewMovieX)), y = i32(GetScriptVarSigned(kVarViewMovieY));
  v.dst = Rect{x, y, x + movie.right, y + movie.bottom};
  v.overlayBits = 0;
  // With the name empty, the next OpViewLoad of a named picture cannot match it and loads the
  // picture again, which it must because the view's slot now holds the movie.
  memset(v.name, 0, sizeof v.name);
  v.on = 1;
  v.tween2On = 0;
  // A mask named like the movie shapes the view when there is one.
  char mask[32];
  // MovieName must already be set. "intro.mpg" gives "intro.msk", and a name without a dot just
  // gets the ending; 12 characters plus ".msk" and the NUL still fit the 32 bytes.
  snprintf(mask, sizeof mask, "%s", MovieName);
  if (char* dot = strrchr(mask, '.')) *dot = 0;
  strcat(mask, ".msk");
  LoadMaskBuffer(ResolveImageArchive(mask), mask, 1, &ViewMask.raw, &ViewMask.plane, &ViewMask.width,
                 &ViewMask.height);
}

}  // namespace

ScriptFlow OpMovie(const ScriptRecord& rec, const ScriptContext&) {
  const i32 mode = rec.value[0];
  const char* name = rec.str[1];
  ComposeStage(0);
  // An open movie is released before the new record is checked, so a refused mode or name also
  // ends the one that was playing.
  if (IsMovieOpen()) ReleaseMovie();
  // Only a plain name inside the folder, and only the four modes.
  if (mode < 0 || mode > 3 || !IsPlainMovieName(name)) return MovieFailed(rec, 2, name);
  MovieScriptMode = u32(mode);
  const std::string path = MoviePath(name);
  if (!OpenMovie(path.c_str(), 0)) return MovieFailed(rec, 2, path.c_str());
  // The movie is already open here, so a stream that does not start has to be released before
  // leaving.
  if (!StartMovieStream()) {
    ReleaseMovie();
    return MovieFailed(rec, 3, nullptr);
  }
  // Stored plus one so that 0 can mean no movie; OpMovieStop and ReleaseViewMovie test for 3 and
  // 4, the script's modes 2 and 3.
  MoviePlayMode = u32(mode) + 1;
  // The paths below return a flow value directly instead of calling NextRecord, so the script
  // position is moved past the record here.
  ScriptState.ip = rec.end;
  // Modes 0 and 1 take over the screen: auto mode and skipping stop, the message window is hidden
  // and the script yields. Modes 2 and 3 play within the stage while the script runs on.
  if (mode <= 1) {
    AutoModeState.autoMode = 0;
    ScriptHooks.StopSkip();
    MessageState.active = 0;
    ScriptHooks.HideMessageWindow(0);
    return kFlowYield;
  }
  memset(MovieName, 0, sizeof MovieName);
  // This must precede the placing, because PlaceMovieInView derives the mask's file name from
  // MovieName.
  strcpy(MovieName, name);
  if (mode == 2)
    PlaceMovieOnBackground();
  else
    PlaceMovieInView();
  return kFlowContinue;
}

ScriptFlow OpMovieStop(const ScriptRecord& rec, const ScriptContext&) {
  // Only movies on the background or in the view are stopped here; for play modes 1 and 2 the
  // record does nothing.
  if (MoviePlayMode == 3) {
    ReleaseMovie();
    MoviePlayMode = 0;
    StagePlanes[0].present = 0;
  } else if (MoviePlayMode == 4) {
    ReleaseMovie();
    MoviePlayMode = 0;
    FreeMaskBuffer(&ViewMask);
    ViewState.on = 0;
  }
  return NextRecord(rec);
}

// ---- Crosshairs ----

ScriptFlow OpCrosshairOn(const ScriptRecord& rec, const ScriptContext&) {
  // The range check lies in the crosshair functions: a zero result from them is treated as a
  // corrupt record.
  if (!CrosshairOn(rec.value[0], rec.value[1], rec.value[2])) return ReportCorruptScript();
  return NextRecord(rec);
}

ScriptFlow OpCrosshairTarget(const ScriptRecord& rec, const ScriptContext&) {
  if (!SetCrosshairTarget(rec.value[0], rec.value[1], rec.value[2])) return ReportCorruptScript();
  return NextRecord(rec);
}

ScriptFlow OpCrosshairShow(const ScriptRecord& rec, const ScriptContext&) {
  if (!ShowCrosshair(rec.value[0], rec.value[1], rec.value[2])) return ReportCorruptScript();
  return NextRecord(rec);
}

ScriptFlow OpCrosshairOff(const ScriptRecord& rec, const ScriptContext&) {
  if (!CrosshairOff(rec.value[0])) return ReportCorruptScript();
  RedrawAfterOverlayOff();
  return NextRecord(rec);
}

// ---- Captions ----

ScriptFlow OpChapterShow(const ScriptRecord& rec, const ScriptContext&) {
  SetCaption(&Captions[kCaptionChapter], kSlotChapterCaption, 32, 16, ChapterTitle);
  return NextRecord(rec);
}

ScriptFlow OpClockCaption(const ScriptRecord& rec, const ScriptContext&) {
  char text[64];
  FormatClockCaption(rec.value[0], rec.value[1], text, sizeof text);
  SetCaption(&Captions[kCaptionClock], kSlotClockCaption, 482, 48, text);
  return NextRecord(rec);
}

ScriptFlow OpCaptionTimers(const ScriptRecord& rec, const ScriptContext&) {
  // While skipping, both captions are cleared at once; otherwise their timing starts afresh.
  for (int c : {kCaptionChapter, kCaptionClock}) {
    if (MessageSkipping())
      ClearCaption(&Captions[c]);
    else
      ResetCaptionTiming(&Captions[c]);
  }
  return NextRecord(rec);
}

// ---- Effect animations ----

ScriptFlow OpEffectLoad(const ScriptRecord& rec, const ScriptContext&) {
  const i32 slot = rec.value[0];
  const char* name = rec.str[2];
  if (slot < 0 || slot >= kEffectDefinitionSlots) return ReportCorruptScript();
  // Without an effect manager nothing is loaded and the record still counts as done. After a
  // failed load the slot is freed before the script ends, so no failed definition stays in it.
  if (EffectManagerExists() && !LoadEffectSlot(slot, name)) {
    FreeEffectSlot(slot);
    return MissingPicture(name);
  }
  MessageState.newPage = 1;
  return NextRecord(rec);
}

ScriptFlow OpEffectFree(const ScriptRecord& rec, const ScriptContext&) {
  const i32 slot = rec.value[0];
  if (slot < 0 || slot >= kEffectDefinitionSlots) return ReportCorruptScript();
  FreeEffectSlot(slot);
  return NextRecord(rec);
}

ScriptFlow OpEffectStart(const ScriptRecord& rec, const ScriptContext&) {
  const i32 slot = rec.value[0], instance = rec.value[1];
  const u32 skipMode = u32(rec.value[5]);
  if (slot < 0 || slot >= kEffectDefinitionSlots || instance < 0 || instance >= kEffectInstances)
    return ReportCorruptScript();
  // The skip mode matters only while messages are being skipped: 0 leaves the effect out, 2 starts
  // it at its last step, and any other value starts it normally.
  if (MessageSkipping() && skipMode == 0) return NextRecord(rec);
  StartEffect(instance, slot, rec.value[2], rec.value[3], u32(rec.value[4]), MessageSkipping() && skipMode == 2);
  return NextRecord(rec);
}

ScriptFlow OpEffectStop(const ScriptRecord& rec, const ScriptContext&) {
  const i32 instance = rec.value[0];
  if (instance < 0 || instance >= kEffectInstances) return ReportCorruptScript();
  // Skipping ignores the record's fade. Otherwise note the order: the record holds the fade flag
  // before the duration, while StopEffect takes the duration first.
  if (MessageSkipping())
    StopEffectNow(instance);
  else
    StopEffect(instance, u32(rec.value[2]), rec.value[1]);
  return NextRecord(rec);
}

// ---- Ticker ----

ScriptFlow OpTicker(const ScriptRecord& rec, const ScriptContext&) {
  if (!TickerExists()) return NextRecord(rec);
  const char* text = rec.str[8];
  // The position is written straight into the ticker before SetTicker runs, so it stays changed
  // even when the text is refused and reported.
  Ticker->x = rec.value[0];
  Ticker->y = rec.value[1];
  if (!SetTicker(text, u32(rec.value[2]), u32(rec.value[3]), u32(rec.value[4]), MessageState.specialFont,
                 rec.value[5], u32(rec.value[6]), rec.value[7]))
    ReportScriptError(2, text);
  return NextRecord(rec);
}

ScriptFlow OpTickerStop(const ScriptRecord& rec, const ScriptContext&) {
  StopTicker();
  return NextRecord(rec);
}
