// Drawing one sprite plane onto the stage: its picture with the frames of its
// animation, scaled or turned when it has a transform, through its mask.
#pragma once
#include "platform/host/kelt_types.h"

// For each listed sprite index (0-5), its fade under effect A: 0 none, the
// end action (1 in, -1/-2 out) for a plane that fades, 2 for a quaking one.
// Returns 0 when a state above 1 is met, else 1 when any state is non-zero.
u32 GetPlaneFadeStates(u32 nowMs, const int order[6], i32 state[6]);

// Draws sprite plane k + 1 (k 0-5) onto target; noFade leaves out the
// plane's own effect-A fade. The depth picture at depth k follows it.
void DrawSpritePlane(int targetSlot, int k, u32 nowMs, int noFade);

// Before the background is composed: the sprites that must be scaled or
// turned again gather their pictures and have that work start beside the
// main thread; DrawSpritePlane waits for it. FinishSpriteTransforms waits for
// whatever is left (a sprite that was not drawn) and must come before the
// sprites' slots or masks change again.
void StartSpriteTransforms(u32 nowMs);
void FinishSpriteTransforms();

// The opacity 0-255 of a plane fading under effect A at nowMs.
u32 PlaneMotionFadeAlpha(int plane, u32 nowMs);
