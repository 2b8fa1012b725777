// The stage records whose flags the script interpreter waits on, kept in one
// place so the interpreter's yield gate reads them all from here.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

// The running screen transition and the capture pair (not saved).
struct TransitionStateBlock {
  u32 on;
  u32 step;
  u32 kind;
  u32 shownSlot;     // 9 or 10
  u32 nextSlot;      // the other one
  u32 startTime;     // ms clock
  u32 durationMs;
  u32 timeLimitMs;   // 0 = none
  u32 firstStepDone; // the skip rules were applied at the first step
};
extern TransitionStateBlock TransitionState;
// The shown capture slot takes the next one's number; the next becomes the other of 9 and 10.
void ExchangeCaptureSlots();

// Plane motion (effect A) and plane tween (effect B); saved in slot files.
struct PlaneEffectStateBlock {
  u32 easing;        // 0 linear, 1 ease-out, 2 ease-in
  u32 delayPending;  // the global delay has not yet passed
  u32 on;
  u32 keepWindow;    // the window stays and the script is not held
  u32 delayMs;
  u32 startTime;     // ms clock
};
static_assert(sizeof(PlaneEffectStateBlock) == 24);
extern PlaneEffectStateBlock PlaneMotionState;
extern PlaneEffectStateBlock PlaneTweenState;

// The full-screen effect; saved raw (1060 bytes).
struct ScreenEffectStateBlock {
  i32 kind;          // 0 none, 1-8
  i32 repeats;       // > 0 counted, 0 ending, negative endless
  i32 counter;
  i32 p0, p1, p2, p3, p4;
  i32 amplitude;
  u32 table[256];
};
static_assert(sizeof(ScreenEffectStateBlock) == 1060);
extern ScreenEffectStateBlock ScreenEffectState;

// The view picture and its two tweens; saved raw (172 bytes).
struct ViewStateBlock {
  u32 on;
  u32 overlayBits;
  Rect full;
  Rect src;
  Rect dst;
  char name[16];
  u8 frameRecord[24];    // ZelFrameRecord of the picture
  u32 maskBlock;         // 0 in saves; the live mask sits beside the record
  u32 maskPlane;         // 0 in saves; the live mask sits beside the record
  u32 tween1On;          // source pan
  i32 tween1X0, tween1Y0;
  i32 tween1Dx, tween1Dy;
  u32 tween1DurationMs;
  u32 tween1StartTime;
  u32 tween2On;          // destination move
  i32 tween2X0, tween2Y0;
  i32 tween2Dx, tween2Dy;
  u32 tween2DurationMs;
  u32 tween2StartTime;
  i32 tween2Easing;
  i32 tween2EndAction;
  u32 tween2FadeMs;
};
static_assert(sizeof(ViewStateBlock) == 172);
static_assert(offsetof(ViewStateBlock, tween1On) == 104);
static_assert(offsetof(ViewStateBlock, tween2On) == 132);
extern ViewStateBlock ViewState;
