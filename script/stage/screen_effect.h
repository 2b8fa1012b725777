// The screen effect (eight distortions of the screen image), the screen tint
// and the view (a second picture in a window of the stage) with its tweens.
// Their records are saved raw in slot files; the tint's clock is not (a
// loaded tint starts its pulse again).
#pragma once
#include <cstddef>

#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"
#include "platform/time/time_counter.h"
#include "script/stage/stage_waits.h"

// A colour wash pulsing over the screen (28 bytes).
struct ScreenTintStateBlock {
  u32 on;
  u32 additive;
  u8 amount;        // highest opacity, 0-255
  u8 reserved0[3];
  u32 reserved1;    // written 0
  u32 alpha;        // opacity of the current frame
  u32 cycle;        // one rise and fall, in 100 ms
  u32 colour;       // 0x00BBGGRR
};
static_assert(sizeof(ScreenTintStateBlock) == 28);
static_assert(offsetof(ScreenTintStateBlock, alpha) == 16);
extern ScreenTintStateBlock ScreenTintState;
extern TimeCounter ScreenTintCounter;  // 0 to cycle x 100 ms, endlessly
// The tint's rise and fall from its start, over its cycle (a start, a load).
void RestartTintCounter();

// The view's mask (none: the view is copied without one); the picture's size.
extern MaskBuffer ViewMask;
// Loads "<name>.zel" with its overlays into the view's slot, and its
// "<name>.msk" when there is one; the old mask goes first. 1/0 (0: the picture
// could not be loaded).
int LoadViewPicture(const char* name, u32 overlayBits);

void UpdateViewTweens();
void DrawStageView(int targetSlot, u32 nowMs);  // the view's part of the composition
void UpdateScreenEffect(int steps);
int ScreenEffectRepeating();
void EndScreenEffect();  // window back at its default place, message redraw
int ViewSecondTweenRunning();
void EndViewSecondTween();  // the move finished at once
int PictureScrollMode();
void ScrollPictureByStick(i32 rx, i32 ry);
void ScrollPictureByWheel(i32 wheel);

// Starts screen effect kind 1-8 (operands in the script's order). While
// skipping, or with the effect skip on and input free, anything but an
// endless (-1) effect stops the running one instead. Returns 1 when it
// started, 0 when it did not (also for kinds outside 1-8).
int StartScreenEffect(i32 kind, i32 repeats, i32 p0, i32 p1, i32 p4, i32 p2, i32 p3);
// Puts the effect record from a loaded save back in range (the load calls
// it as soon as the record is read).
void CheckScreenEffectState();

// The tint: started (not with the effect skip on and input free), changed
// while on, stopped.
void StartScreenTint(u32 cycleTenths, u32 amount, u32 additive, u32 colour);
void UpdateScreenTint(u32 cycleTenths, u32 amount, u32 additive, u32 colour);
void StopScreenTint();

// The view's source window {x, y, x + w, y + h}; one reaching past the
// picture turns the view off and returns 0 (the caller tells the player).
int SetViewSource(i32 x, i32 y, i32 w, i32 h);
// Tween 1 pans the source window to (x, y), kept inside the picture.
void StartViewTween1(i32 x, i32 y, u32 durationMs);
// Tween 2 moves the destination by (dx, dy) with easing 0-2; endAction 1
// fades the view in, negative fades it out (-1 also turns it off at the end).
void StartViewTween2(i32 dx, i32 dy, u32 durationMs, i32 easing, u32 fastMode, i32 endAction, u32 fadeMs);
