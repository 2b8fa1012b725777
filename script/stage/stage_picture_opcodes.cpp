// The script's picture records: backgrounds, sprites and animations on the
// planes, their visibility and position, extras, tone modes, filters, the
// depth picture, the exchange of planes and the transition rule mask.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state/message_state.h"
#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/graphics/main_window.h"
#include "state/shell_state.h"
#include "shell/string_table.h"
#include "script/stage/captions.h"
#include "script/stage/depth_picture.h"
#include "script/stage/plane_anim.h"
#include "script/stage/plane_filters.h"
#include "script/stage/plane_pictures.h"
#include "script/stage/stage_opcodes.h"
#include "script/stage/stage_planes.h"
#include "script/stage/transitions.h"
#include "script/vm/script_file.h"
#include "script/vm/script_variables.h"

namespace {

// Loads pictures, masks and animations onto the planes and sets the rectangles and flags they are
// drawn with. The still-picture records skip the load when the plane already holds the wanted
// picture, but still write its place. A bad operand ends in ReportCorruptScript and a failed load
// in StageLoadFailed, while a failed filter only shows a box. Plane 0 is the background and sprite
// s is plane s + 1, whereas PlaneToneModes, PlaneExtras and keepPlane are indexed by sprite.
// OpToneMode has to run before the OpSprite it is meant for, and a sprite's transform after it,
// because OpSprite resets the transform.
constexpr int kNameField = 16;

bool PlaneOk(i32 v) { return v >= 0 && v < kPlaneCount; }
bool SequenceOk(i32 v) { return v >= 0 && v < kAnimSequences; }

// A picture name must fit its record field with room for the file extension.
bool NameOk(const char* name) { return name && strlen(name) < kNameField; }

// snprintf cuts a long result instead of overrunning. A name passed by NameOk has at most 15
// characters, so with a four-character extension and the terminator it takes 20 bytes and fits the
// callers' 32.
void FileName(char* out, size_t bytes, const char* name, const char* ext) { snprintf(out, bytes, "%s%s", name, ext); }

// The report names the file the player would look for, with its extension.
ScriptFlow StageFileFailed(const char* name, const char* ext) {
  char file[40];
  FileName(file, sizeof file, name, ext);
  return StageLoadFailed(file);
}

// Takes a plane number, not a sprite index. The scale and angle go back to neutral along with the
// flag, so no old values are left for a later reader such as OpScaleCentre.
void ResetSpriteTransform(int plane) {
  StagePlane& p = StagePlanes[plane];
  p.transformOn = 0;
  ReleaseSpriteTransform(plane);
  p.xScale = p.yScale = 1.0;
  p.angle = 0.0;
}

}  // namespace

// Does nothing on a still plane, so OpBg and OpSprite call it without a check of their own.
void DropPlaneAnimation(int plane) {
  StagePlane& p = StagePlanes[plane];
  if (!p.animated) return;
  FreePlaneFrames(plane, 0);
  PlaneAnims[plane].states[0].frameCount = 0;
  p.animated = 0;
}

// With flags 2, operands 5 and 7 give x = 5 itself and y = the signed value of variable 7, as the
// callers test bit 1 for x and bit 2 for y.
i32 StageCoordinate(i32 operand, u32 flags, u32 bit) {
  return (flags & bit) ? i32(GetScriptVarSigned(operand)) : operand;
}

ScriptFlow StageLoadFailed(const char* file) {
  ReportScriptError(2, file);
  RequestQuit(MainWindow);
  return kFlowStop;
}

ScriptFlow OpAnimLoad(const ScriptRecord& rec, const ScriptContext&) {
  const i32 plane = rec.value[0];
  const char* name = rec.str[4];
  if (!PlaneOk(plane) || !NameOk(name)) return ReportCorruptScript();
  const u32 flags = u32(rec.value[3]);
  const i32 x = StageCoordinate(rec.value[1], flags, 1), y = StageCoordinate(rec.value[2], flags, 2);
  StagePlane& p = StagePlanes[plane];
  // The old frames go before the block's fields are written for the new animation.
  if (p.animated) {
    FreePlaneFrames(plane, 0);
    p.animated = 0;
  }
  PlaneAnims[plane].x = x;
  PlaneAnims[plane].y = y;
  PlaneAnims[plane].states[0].frameCount = 0;
  // Set before the load and not taken back when it fails, since a failed load ends the game.
  p.animated = 1;
  char file[32], archive[64];
  FileName(file, sizeof file, name, ".anm");
  PlaneArchive(plane, file, archive, sizeof archive);
  if (!LoadAnm(file, archive, plane)) return StageLoadFailed(file);
  if (plane == 0) {
    // The operands choose which part of the picture is seen: the background always fills the
    // screen, and x and y move the 1280x720 window inside the picture.
    p.srcRect = Rect{x, y, x + 1280, y + 720};
    p.dstRect = Rect{0, 0, 1280, 720};
    ZoomCentre = Point{640, 360};
  } else {
    // The mask's name comes from the animation block, not from the record, so this has to stay
    // after LoadAnm. The mask also supplies the sprite's size: at (100, 50) with a 300x400 mask,
    // dstRect is 100, 50, 400, 450.
    if (!LoadSpriteMask(plane, PlaneAnims[plane].name)) return StageFileFailed(PlaneAnims[plane].name, ".msk");
    const i32 w = i32(PlaneMasks[plane].width), h = i32(PlaneMasks[plane].height);
    p.dstRect = Rect{x, y, x + w, y + h};
    p.srcRect = Rect{0, 0, w, h};
    TransitionPlaneHold.keepPlane[plane - 1] = 0;
    ResetSpriteTransform(plane);
  }
  p.present = 1;
  p.pictureChanged = 1;
  p.transformOn = 0;
  // The new animation starts unfiltered and with tone 0. OpSprite compares both fields when it
  // decides whether a picture can be kept.
  p.filterStrength = 0;
  p.xScale = p.yScale = 1.0;
  p.angle = 0.0;
  p.toneMode = 0;
  return NextRecord(rec);
}

ScriptFlow OpAnimStop(const ScriptRecord& rec, const ScriptContext&) {
  if (!PlaneOk(rec.value[0]) || !SequenceOk(rec.value[1])) return ReportCorruptScript();
  AnimSequenceState& st = PlaneAnims[rec.value[0]].states[rec.value[1]];
  // Only a request: active is left alone here, and the sequence ends when the tick acts on it.
  st.stopRequested = 1;
  // Only a sequence the tick still steps can end: a wait on one that has
  // ended, or on a plane that is not shown, would never be released.
  st.running = rec.value[2] != 0 && st.active && StagePlanes[rec.value[0]].present;
  return rec.value[2] != 0 ? NextRecordYield(rec) : NextRecord(rec);
}

ScriptFlow OpAnimStart(const ScriptRecord& rec, const ScriptContext& ctx) {
  if (!PlaneOk(rec.value[0]) || !SequenceOk(rec.value[1])) return ReportCorruptScript();
  AnimSequenceState& st = PlaneAnims[rec.value[0]].states[rec.value[1]];
  // A sequence that is already playing starts over: an earlier stop request is withdrawn and the
  // frame goes back to 0. The start time is ctx.now, the clock OpTransition also hands to
  // TickPlaneAnimations.
  st.restarted = 0;
  st.stopRequested = 0;
  st.active = 1;
  st.heldAtEnd = 0;
  st.currentFrame = 0;
  st.startTime = ctx.now;
  return rec.value[2] != 0 ? NextRecordYield(rec) : NextRecord(rec);
}

ScriptFlow OpAnimReset(const ScriptRecord& rec, const ScriptContext&) {
  if (!PlaneOk(rec.value[0]) || !SequenceOk(rec.value[1])) return ReportCorruptScript();
  PlaneAnimBlock& b = PlaneAnims[rec.value[0]];
  // Takes effect at once, where OpAnimStop only asks. Nothing is drawn here, so the plane's block
  // is marked for redrawing.
  b.states[rec.value[1]].active = 0;
  b.states[rec.value[1]].heldAtEnd = 0;
  b.redraw = 1;
  return rec.value[2] != 0 ? NextRecordYield(rec) : NextRecord(rec);
}

ScriptFlow OpAnimFramePos(const ScriptRecord& rec, const ScriptContext&) {
  // Frame operand f names record f + 1 (frame f + 2 of the picture).
  const i32 record = rec.value[1] + 1;
  // The range is checked on the record, not on the operand: operand -1 names record 0 and passes,
  // -2 gives -1 and is refused.
  if (!PlaneOk(rec.value[0]) || record < 0 || record >= kAnimMaxFrames) return ReportCorruptScript();
  PlaneAnimBlock& b = PlaneAnims[rec.value[0]];
  b.frames[record].x = rec.value[3];
  b.frames[record].y = rec.value[4];
  b.redraw = 1;
  return rec.value[2] != 0 ? NextRecordYield(rec) : NextRecord(rec);
}

ScriptFlow OpBg(const ScriptRecord& rec, const ScriptContext&) {
  const char* name = rec.str[4];
  if (!NameOk(name)) return ReportCorruptScript();
  StagePlane& p = StagePlanes[0];
  DropPlaneAnimation(0);
  const u32 flags = u32(rec.value[3]), overlay = u32(rec.value[2]);
  const i32 x = StageCoordinate(rec.value[0], flags, 1), y = StageCoordinate(rec.value[1], flags, 2);
  p.srcRect = Rect{x, y, x + 1280, y + 720};
  p.dstRect = Rect{0, 0, 1280, 720};
  // The picture in the slot is kept only if the name matches without regard to case, the overlays
  // are equal, no filter was applied and the surface still exists. A filtered picture is read
  // again because this record asks for the plain one. When it is kept, pictureChanged and the
  // captions stay untouched.
  const bool same = strcasecmp(name, p.name) == 0 && p.overlayBits == overlay && p.filterStrength == 0 &&
                    GetSlotSurface(kSlotBackground);
  if (!same) {
    p.overlayBits = overlay;
    CopyPlaneName(p.name, sizeof p.name, name);
    char file[32];
    FileName(file, sizeof file, name, ".zel");
    if (!LoadImageWithOverlays(kSlotBackground, overlay, ResolveImageArchive(file), file, 0)) {
      // The name was stored before the load. Emptied, it cannot match a later request for a
      // picture that never arrived.
      p.name[0] = 0;
      return StageLoadFailed(file);
    }
    p.filterStrength = 0;
    p.pictureChanged = 1;
    // A new place: neither the chapter title nor the time of the old one stays.
    ClearCaption(&Captions[kCaptionChapter]);
    ClearCaption(&Captions[kCaptionClock]);
  }
  p.xScale = p.yScale = 1.0;
  p.angle = 0.0;
  // Any zoom ends here, even when the same picture is asked for again; the centre and the target
  // return to the middle of the 1280x720 screen.
  ZoomCentre = ZoomTarget = Point{640, 360};
  p.present = 1;
  p.transformOn = 0;
  return NextRecord(rec);
}

ScriptFlow OpBgMode(const ScriptRecord& rec, const ScriptContext&) {
  const u32 mode = u32(rec.value[0]);
  // Mode 2 leaves the background's fields alone: the screen is copied to the shown capture first,
  // and only then are the message window and choice fade switched off. Of the other values, 0
  // hides the background and the rest show it.
  if (mode == 2) {
    CopyScreenToShownCapture();
    MessageWindowState.visible = 0;
    MessageWindowState.animating = 0;
    ChoiceFadeState.active = 0;
    ModeIconsHeld = 1;
  } else {
    StagePlanes[0].present = mode != 0;
    StagePlanes[0].fillColour = 0;
  }
  return NextRecord(rec);
}

ScriptFlow OpSprite(const ScriptRecord& rec, const ScriptContext&) {
  const i32 sprite = rec.value[0];
  const char* name = rec.str[6];
  if (!SpriteOk(sprite) || !NameOk(name)) return ReportCorruptScript();
  const int q = sprite + 1;
  StagePlane& p = StagePlanes[q];
  DropPlaneAnimation(q);
  const u32 flags = u32(rec.value[4]), overlay = u32(rec.value[3]);
  // A nonzero operand 5 asks for tone 0; otherwise the sprite's stored mode applies.
  const u32 tone = rec.value[5] ? 0u : PlaneToneModes[sprite];
  const int slot = PlanePictureSlot(q);
  // The tone is given to the loader and becomes part of the picture, so a changed tone needs a new
  // load even under the same name: with toneMode 0 and a stored mode of 2, the file is read again.
  // A missing mask forces a load too.
  const bool same = strcasecmp(name, p.name) == 0 && p.overlayBits == overlay && p.filterStrength == 0 &&
                    p.toneMode == tone && GetSlotSurface(slot) && PlaneMasks[q].plane;
  if (!same) {
    FreePlaneMask(&PlaneMasks[q]);
    p.overlayBits = overlay;
    CopyPlaneName(p.name, sizeof p.name, name);
    char file[32], archive[64];
    FileName(file, sizeof file, name, ".zel");
    PlaneArchive(q, file, archive, sizeof archive);
    if (!LoadImageWithOverlays(slot, overlay, archive, file, int(tone))) {
      p.name[0] = 0;
      return StageLoadFailed(file);
    }
    if (!LoadSpriteMask(q, name)) {
      // The picture is already in its slot here, but without a mask it must not pass for a
      // complete sprite, so the name is emptied as well.
      p.name[0] = 0;
      FileName(file, sizeof file, name, ".msk");
      return StageLoadFailed(file);
    }
    p.filterStrength = 0;
    p.pictureChanged = 1;
  }
  HostSurface* s = GetSlotSurface(slot);
  // The size comes from the loaded surface; without one the rectangles are empty.
  const i32 w = s ? s->width : 0, h = s ? s->height : 0;
  const i32 x = StageCoordinate(rec.value[1], flags, 1), y = StageCoordinate(rec.value[2], flags, 2);
  p.dstRect = Rect{x, y, x + w, y + h};
  p.srcRect = Rect{0, 0, w, h};
  p.present = 1;
  // Done for a kept picture too, so a script that shows a sprite again has to repeat its scale and
  // rotation.
  ResetSpriteTransform(q);
  p.toneMode = tone;
  TransitionPlaneHold.keepPlane[sprite] = 0;
  return NextRecord(rec);
}

ScriptFlow OpSpriteShow(const ScriptRecord& rec, const ScriptContext&) {
  if (!SpriteOk(rec.value[0])) return ReportCorruptScript();
  // Only the flag changes. The picture and mask stay loaded, so the sprite can come back without a
  // load.
  StagePlanes[rec.value[0] + 1].present = rec.value[1] != 0;
  return NextRecord(rec);
}

ScriptFlow OpSpriteAdditive(const ScriptRecord& rec, const ScriptContext&) {
  if (!SpriteOk(rec.value[0])) return ReportCorruptScript();
  // OpSprite and OpAnimLoad do not touch this flag, so it carries over to the next picture on the
  // plane.
  StagePlanes[rec.value[0] + 1].additive = rec.value[1] != 0;
  return NextRecord(rec);
}

ScriptFlow OpBgPos(const ScriptRecord& rec, const ScriptContext&) {
  const u32 flags = u32(rec.value[2]);
  const i32 x = StageCoordinate(rec.value[0], flags, 1), y = StageCoordinate(rec.value[1], flags, 2);
  StagePlane& p = StagePlanes[0];
  p.srcRect = Rect{x, y, x + 1280, y + 720};
  // The zoomed picture is made from srcRect, so moving the window makes it out of date.
  if (p.transformOn) p.transformDirty = 1;
  return NextRecord(rec);
}

ScriptFlow OpSpritePos(const ScriptRecord& rec, const ScriptContext&) {
  if (!SpriteOk(rec.value[0])) return ReportCorruptScript();
  const int q = rec.value[0] + 1;
  const u32 flags = u32(rec.value[3]);
  const i32 x = StageCoordinate(rec.value[1], flags, 1), y = StageCoordinate(rec.value[2], flags, 2);
  HostSurface* s = GetSlotSurface(PlanePictureSlot(q));
  const i32 w = s ? s->width : 0, h = s ? s->height : 0;
  StagePlane& p = StagePlanes[q];
  // Only the place on the screen moves; srcRect stays as the loading record set it.
  p.dstRect = Rect{x, y, x + w, y + h};
  if (p.transformOn) p.transformDirty = 1;
  return NextRecord(rec);
}

ScriptFlow OpPlaneExtra(const ScriptRecord& rec, const ScriptContext&) {
  const i32 k = rec.value[0];
  const char* name = rec.str[3];
  if (!SpriteOk(k) || !NameOk(name)) return ReportCorruptScript();
  PlaneExtra& e = PlaneExtras[k];
  e.xOffset = rec.value[1];
  e.yOffset = rec.value[2];
  // The offsets above are taken in any case, so repeating the record with the same name moves the
  // extra without a load.
  if (strcasecmp(name, e.name) != 0) {
    FreePlaneMask(&PlaneExtraMasks[k]);
    // Emptied before the load and filled in only after picture and mask have both arrived, so a
    // failure on the way leaves no name to match and the extra off.
    e.name[0] = 0;
    e.on = 0;
    char file[32], archive[64];
    FileName(file, sizeof file, name, ".zel");
    ResolveSpriteArchive(file, archive, sizeof archive);
    ZelFrameRecord r{};
    const int slot = kSlotPlaneExtra.first + k;
    if (!LoadImageToSlotWithRect(file, slot, 1, &r, nullptr, archive)) return StageLoadFailed(file);
    e.width = r.width;
    e.height = r.height;
    FileName(file, sizeof file, name, ".msk");
    MaskBuffer m{};
    // The mask must have exactly the picture's size. Until that is known it is held in the local
    // m, so a failure has to free it here; free accepts null when nothing was read.
    if (!LoadMaskBuffer(archive, file, 1, &m.raw, &m.plane, &m.width, &m.height) || m.width != r.width ||
        m.height != r.height) {
      free(m.raw);
      return StageLoadFailed(file);
    }
    // From here the global entry owns the block, and FreePlaneMask releases it when another name
    // is loaded.
    PlaneExtraMasks[k] = m;
    CopyPlaneName(e.name, sizeof e.name, name);
  }
  e.on = 1;
  return NextRecord(rec);
}

ScriptFlow OpPlaneExtraShow(const ScriptRecord& rec, const ScriptContext&) {
  if (!SpriteOk(rec.value[0])) return ReportCorruptScript();
  PlaneExtras[rec.value[0]].on = rec.value[1] != 0;
  return NextRecord(rec);
}

ScriptFlow OpToneMode(const ScriptRecord& rec, const ScriptContext&) {
  if (!SpriteOk(rec.value[0])) return ReportCorruptScript();
  // Only stored: the picture now on the plane keeps its tone until an OpSprite reads this value.
  PlaneToneModes[rec.value[0]] = u32(rec.value[1]);
  return NextRecord(rec);
}

ScriptFlow OpPlaneFilter(const ScriptRecord& rec, const ScriptContext&) {
  const i32 plane = rec.value[0], kind = rec.value[1], strength = rec.value[2];
  if (!PlaneOk(plane) || kind < 0 || u32(kind) >= kPlaneFilterKinds || strength < 0) return ReportCorruptScript();
  if (!ApplyPlaneFilter(plane, u32(kind), u32(strength), 0)) {
    char text[96];
    snprintf(text, sizeof text, "[%d]プレーンのフィルタ適用に失敗しました", plane);
    ShowScriptBox(kMessageBoxPlain, text);
  }
  return NextRecord(rec);
}

ScriptFlow OpPlaneSwap(const ScriptRecord& rec, const ScriptContext&) {
  if (!SpriteOk(rec.value[0]) || !SpriteOk(rec.value[1])) return ReportCorruptScript();
  // Takes sprite indexes, so the background cannot be exchanged.
  ExchangePlanes(rec.value[0], rec.value[1]);
  return NextRecord(rec);
}

ScriptFlow OpDepthLoad(const ScriptRecord& rec, const ScriptContext&) {
  const i32 depth = rec.value[0];
  const char* name = rec.str[1];
  // The name's limit is the DepthPicture field instead of NameOk's 16 bytes; a name as long as the
  // field is refused because the terminator would not fit.
  if (depth < -1 || depth > 6 || !name || strlen(name) >= sizeof DepthPicture.name) return ReportCorruptScript();
  if (!LoadDepthPicture(name, depth)) return StageFileFailed(name, ".zel");
  return NextRecord(rec);
}

ScriptFlow OpDepthFree(const ScriptRecord& rec, const ScriptContext&) {
  FreeDepthPicture();
  return NextRecord(rec);
}

ScriptFlow OpRuleMask(const ScriptRecord& rec, const ScriptContext&) {
  const char* name = rec.str[0];
  if (!NameOk(name)) return ReportCorruptScript();
  // The loader gets the bare name; the extension is added here only for the report.
  if (!LoadTransitionRuleMask(name)) return StageFileFailed(name, ".msk");
  return NextRecord(rec);
}

ScriptFlow OpRuleMaskFree(const ScriptRecord& rec, const ScriptContext&) {
  FreeTransitionRuleMask();
  return NextRecord(rec);
}
