// The script's records that move the stage: screen transitions, plane
// motion and tweens, sprite scale and rotation, the background zoom.
#include <cmath>

#include "state/message_state.h"
#include "platform/graphics/surface_slots.h"
#include "script/script_hooks.h"
#include "script/stage/plane_anim.h"
#include "script/stage/plane_geometry.h"
#include "script/stage/plane_motion.h"
#include "script/stage/plane_pictures.h"
#include "script/stage/stage_opcodes.h"
#include "script/stage/stage_planes.h"
#include "script/stage/transitions.h"
#include "shell/string_table.h"
#include "script/vm/script_file.h"
#include "script/vm/script_variables.h"

// Hands the operands of script records to the transition, motion and tween code, and writes scale,
// rotation and zoom straight into StagePlanes. The define records check their plane and go on with
// NextRecord, while the start records pass on ctx.now and leave through NextRecordYield. Sprite
// operands count from 0 and plane 0 is the background, so sprite s is StagePlanes[s + 1]. A
// transform is only recorded here: transformOn and transformDirty mark the plane for the code that
// draws it. OpBgZoom overwrites ZoomTarget, so OpZoomTarget has to follow it for its target to
// hold.
ScriptFlow OpTransition(const ScriptRecord& rec, const ScriptContext& ctx) {
  // Animations are stepped to ctx.now first, so the picture composed next has their current
  // frames.
  TickPlaneAnimations(0, ctx.now);
  ComposeStage(0);
  TransitionPlaneHold.on = 1;
  i32 kind = rec.value[0];
  const u32 ms = u32(rec.value[1]);
  if (!IsSkippableScriptRunning() && (MessageState.skip || MessageState.readSkip)) kind = 0;
  if (ms == 0) kind = 0;  // no time: an instant exchange
  StartTransition(kind, ms);
  TransitionState.timeLimitMs = u32(rec.value[2]);
  if (!GetScriptVar(kVarKeepWindow)) ScriptHooks.HideMessageWindow(kind == 0 ? 1 : 0);
  for (StagePlane& p : StagePlanes) p.pictureChanged = 0;
  // Tested after the skip and zero-time rules, so a 47 already turned into 0 does not come here.
  // The variable is cleared only after it was read above: a kept window misses the hide call and
  // is switched off directly.
  if (kind == 47) {
    SetScriptVar(kVarKeepWindow, 0);
    MessageWindowState.visible = 0;
    MessageWindowState.animating = 0;
  }
  return NextRecordYield(rec);
}

ScriptFlow OpMotionDefine(const ScriptRecord& rec, const ScriptContext&) {
  // The code is read unsigned: the motion codes run to 216.
  const u32 code = u32(rec.value[0]);
  if (PlaneOfMotionCode(code) < 0) return ReportCorruptScript();
  // The i16 casts keep the low 16 bits with their sign: an operand of 40000 arrives as -25536.
  DefinePlaneMotion(code, i16(rec.value[1]), i16(rec.value[2]), u32(rec.value[3]), rec.value[4], u32(rec.value[5]),
                    u32(rec.value[6]));
  return NextRecord(rec);
}

ScriptFlow OpMotionStart(const ScriptRecord& rec, const ScriptContext& ctx) {
  StartPlaneMotion(u32(rec.value[0]), u32(rec.value[1]), rec.value[2], u32(rec.value[3]), ctx.now);
  return NextRecordYield(rec);
}

ScriptFlow OpTweenStart(const ScriptRecord& rec, const ScriptContext& ctx) {
  StartPlaneTweens(u32(rec.value[0]), u32(rec.value[1]), rec.value[2], u32(rec.value[3]), ctx.now);
  return NextRecordYield(rec);
}

ScriptFlow OpMotionTweenStart(const ScriptRecord& rec, const ScriptContext& ctx) {
  StartPlaneMotionAndTweens(u32(rec.value[0]), u32(rec.value[1]), rec.value[2], u32(rec.value[3]), ctx.now);
  return NextRecordYield(rec);
}

ScriptFlow OpTweenDefine(const ScriptRecord& rec, const ScriptContext&) {
  const i32 plane = rec.value[0];
  if (plane < 0 || plane >= kPlaneCount) return ReportCorruptScript();
  DefinePlaneTween(plane, i16(rec.value[1]), i16(rec.value[2]), rec.value[3], i16(rec.value[4]), u32(rec.value[5]),
                   rec.value[6], u32(rec.value[7]), u32(rec.value[8]));
  return NextRecord(rec);
}

ScriptFlow OpSpriteTransform(const ScriptRecord& rec, const ScriptContext&) {
  const i32 sprite = rec.value[0];
  if (!SpriteOk(sprite)) return ReportCorruptScript();
  StagePlane& p = StagePlanes[sprite + 1];
  // Scales are in percent and the angle in tenths: operands 150, 100 and 450 give 1.5, 1.0 and
  // 45.0. 100 / 100.0 is exactly 1.0, so the equality test below holds for an untransformed
  // sprite.
  const double sx = rec.value[1] / 100.0, sy = rec.value[2] / 100.0, a = rec.value[3] / 10.0;
  ComputePlaneBounds(sprite, sx, sy, a);
  if (!p.boundsValid || (sx == 1.0 && sy == 1.0 && a == 0.0)) {
    p.transformOn = 0;
    ReleaseSpriteTransform(sprite + 1);
    p.xScale = p.yScale = 1.0;
    p.angle = 0.0;
  } else {
    p.transformOn = 1;
    p.transformDirty = 1;
    p.xScale = sx;
    p.yScale = sy;
    p.angle = a;
  }
  return NextRecord(rec);
}

ScriptFlow OpScaleCentre(const ScriptRecord& rec, const ScriptContext&) {
  // Stored before the loop so that the bounds are computed with the new centre in place.
  PlaneScaleCentre = Point{rec.value[0], rec.value[1]};
  for (int k = 0; k < kSpritePlaneCount; ++k) {
    StagePlane& p = StagePlanes[k + 1];
    if (!p.present || !p.transformOn) continue;
    ComputePlaneBounds(k, p.xScale, p.yScale, p.angle);
    p.transformDirty = 1;
  }
  return NextRecord(rec);
}

ScriptFlow OpBgZoom(const ScriptRecord& rec, const ScriptContext&) {
  double zx = rec.value[0] / 100.0, zy = rec.value[1] / 100.0;
  const i32 cx = rec.value[2], cy = rec.value[3];
  // One axis below 100 percent resets both: 50 and 200 become 1.0 and 1.0. The script goes on
  // after the box.
  if (zx < 1.0 || zy < 1.0) {
    ShowScriptBox(kMessageBoxPlain, "BG面の縮小はできません。１倍に変更します");
    zx = zy = 1.0;
  }
  StagePlane& p = StagePlanes[0];
  ZoomCentre = Point{cx, cy};
  ComputeZoomRect(zx, zy, cx, cy);
  if (p.boundsValid && zx != 1.0 && zy != 1.0) {
    p.xScale = zx;
    p.yScale = zy;
    p.transformOn = 1;
    p.transformDirty = 1;
  } else {
    p.transformOn = 0;
    p.xScale = p.yScale = 1.0;
    ZoomCentre = Point{640, 360};
  }
  p.angle = 0.0;
  ZoomTarget = ZoomCentre;
  return NextRecord(rec);
}

ScriptFlow OpScaleAnchor(const ScriptRecord& rec, const ScriptContext&) {
  // Unlike OpScaleCentre, this recomputes no bounds and marks no plane dirty.
  PlaneScaleAnchor = u32(rec.value[0]);
  return NextRecord(rec);
}

ScriptFlow OpZoomTarget(const ScriptRecord& rec, const ScriptContext&) {
  ZoomTarget = Point{rec.value[0], rec.value[1]};
  return NextRecord(rec);
}
