// The script's records for the stage planes: pictures and animations on the
// planes, visibility, position, zoom, scale and rotation, motion and tweens,
// extras, filters, tone modes, the depth picture, the exchange of planes,
// and screen transitions with their rule mask. Operands outside their
// ranges (plane 0-6, sprite 0-5, sequence 0-99, frame 0-99, filter kind 0-1,
// depth -1..6) end the script as a corrupt record.
#pragma once
#include "script/vm/script_interpreter.h"

// Pictures, animations and plane state (stage_picture_opcodes.cpp).
ScriptFlow OpAnimLoad(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpAnimStop(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpAnimStart(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpAnimReset(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpAnimFramePos(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpBg(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpBgMode(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSprite(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSpriteShow(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSpriteAdditive(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpBgPos(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSpritePos(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpPlaneExtra(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpPlaneExtraShow(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpToneMode(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpPlaneFilter(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpPlaneSwap(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpDepthLoad(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpDepthFree(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpRuleMask(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpRuleMaskFree(const ScriptRecord& rec, const ScriptContext& ctx);

// Transitions, motion, tweens, scale and zoom (stage_motion_opcodes.cpp).
ScriptFlow OpTransition(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpMotionDefine(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpMotionStart(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpTweenDefine(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpTweenStart(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpMotionTweenStart(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSpriteTransform(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpScaleCentre(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpBgZoom(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpScaleAnchor(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpZoomTarget(const ScriptRecord& rec, const ScriptContext& ctx);

// Shared by both files: an operand that is a variable index when its flag bit is set.
i32 StageCoordinate(i32 operand, u32 flags, u32 bit);
// Leaves an animated plane: its frames and block go, and it loads a still picture next.
void DropPlaneAnimation(int plane);
// A failed load that ends the game: string 15 with the file name.
ScriptFlow StageLoadFailed(const char* file);
