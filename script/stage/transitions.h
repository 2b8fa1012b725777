// Screen transitions: the running one blends from the shown capture slot to
// the next one into the screen image (slot 1), frame by frame, and at its end
// the two capture slots change places. The script's transition records and
// the system screens start them; the frame composer steps them.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"
#include "script/stage/stage_waits.h"

constexpr int kTransitionKindCount = 47;
// Step counts of kinds 0-46; kinds above 100 use the entry of kind - 100.
extern const u32 TransitionStepCounts[kTransitionKindCount];

// Sprite planes drawn over every frame of a transition (saved raw, 28 bytes).
struct TransitionPlaneHoldBlock {
  u32 on;
  u32 keepPlane[6];  // sprite planes 1-6
};
static_assert(sizeof(TransitionPlaneHoldBlock) == 28);
extern TransitionPlaneHoldBlock TransitionPlaneHold;

// The script's rule mask (saved raw, 28 bytes); the live mask sits beside it.
struct TransitionRuleMaskBlock {
  u32 loaded;
  u32 maskRaw;    // placeholder, written 0
  u32 maskPlane;  // placeholder, written 0
  char name[16];  // without the extension
};
static_assert(sizeof(TransitionRuleMaskBlock) == 28);
static_assert(offsetof(TransitionRuleMaskBlock, name) == 12);
extern TransitionRuleMaskBlock TransitionRuleMask;
extern MaskBuffer TransitionRuleMaskBuffer;  // 1280x720 while loaded

// Starts a transition of kind over ms from now (a script's negative kind
// becomes a large one, which draws nothing). The time limit is cleared: a
// caller with one sets TransitionState.timeLimitMs afterwards. Kind 47 also
// starts the chip transition.
void StartTransition(i32 kind, u32 ms);
void StepTransition(u32 now);  // one step of the running screen transition
int TransitionRunning();
void EndTransitionAtNextStep();  // switch the running one to kind 0
void CopyScreenToShownCapture();  // slot 1 whole into the shown capture slot

// |trunc(elapsed / duration x maxSteps)|; 0 for no steps, no time or no
// duration. It may pass maxSteps; the kinds then end.
u32 GetTransitionProgress(u32 maxSteps);
u32 GetTransitionProgressAt(u32 maxSteps, u32 nowMs);
// The step count of a kind (kinds above 100 less 100); 0 outside the table.
u32 GetTransitionStepCount(u32 kind);
// Fills the transition work plane from a rule mask (source 0 the script's,
// 1 the built-in one) thresholded at t: direction 1 gives m + t + 1, 0 gives
// t - m, both held to 0-255. 0 without the mask or the plane.
u32 ThresholdMask(int source, i32 t, int direction);
// Pattern s of kinds 1-21 from newSlot and oldSlot into dst.
void DrawTransitionPattern(int kind, int dst, int newSlot, int oldSlot, i32 s);

// The script's rule mask: the named ".msk" (frame 1, the screen's size)
// replaces the loaded one; 0 when it cannot be loaded (then none is loaded).
int LoadTransitionRuleMask(const char* name);
void FreeTransitionRuleMask();
