// Effect A (plane motion: moves, quakes and fades) and effect B (plane
// tweens: scale, rotation and the background zoom centre). The script
// defines each plane's part, then starts an effect for every defined plane
// at once; the frame composer steps them. Their records live in
// stage_waits.h and the per-plane fields in StagePlane.
#pragma once
#include "platform/host/kelt_types.h"

constexpr u32 kEffectMotionBit = 1;  // effect A
constexpr u32 kEffectTweenBit = 2;   // effect B

// Progress t (0..1) through easing 0 linear, 1 ease-out, 2 ease-in (others linear).
double PlaneEasing(u32 easing, double t);

// The plane a motion code selects (0-100 move, 101-200 quake, 201-210 and
// 211 on move with a direction); -1 when it names no plane.
int PlaneOfMotionCode(u32 code);
// Defines a plane's motion; 0 (nothing changed) for a code naming no plane.
int DefinePlaneMotion(u32 code, i16 dx, i16 dy, u32 durationMs, i32 endAction, u32 fadeMs, u32 delayMs);
// Defines a plane's tween; 0 for a plane outside 0-6.
int DefinePlaneTween(int plane, i16 xPercent, i16 yPercent, i32 direction, i16 spanTenths, u32 durationMs,
                     i32 endAction, u32 fadeMs, u32 delayMs);

void StartPlaneMotion(u32 keepWindow, u32 easing, i32 fastMode, u32 delayMs, u32 nowMs);
void StartPlaneTweens(u32 keepWindow, u32 easing, i32 fastMode, u32 delayMs, u32 nowMs);
void StartPlaneMotionAndTweens(u32 keepWindow, u32 easing, i32 fastMode, u32 delayMs, u32 nowMs);
// Shortens the effects of flags: mode 0 thirds delays and durations, mode 2
// ends them within 100 ms; other modes change nothing.
void FastForwardPlaneTweens(u32 flags, i32 mode);

u32 TickPlaneMotion();    // 1 when the stage must be composed again
u32 UpdatePlaneTweens();  // 1 when the stage must be composed again
u32 TickPlaneMotionAt(u32 nowMs);
u32 UpdatePlaneTweensAt(u32 nowMs);

// Slot 2015, the background's crossfade partner, for the effects of flags as
// their start prepares it: the colour the background fades to, or a copy of
// copySlot when it fades in over what was shown.
void PrimeCrossfadeSlot(u32 flags, int copySlot);
u32 PlaneEffectsOn();  // the bits of effects A and B that are on

int PlaneEffectStoppable();  // effect A or B runs as the decide key may stop
void StopAllPlaneMotion();
void StartWaitMarkMotion();  // the stage motion of the text wait mark
