// The ten buttons of the message bar (quick save, quick load, save, load,
// backlog, settings, auto, skip, voice replay, hide): each button's state
// (disabled, normal, hover, active) with cross-fades between the state
// pictures of the window skin, the hover sound, and the hit test. What a
// click on a button does belongs to the input handlers.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"
#include "platform/time/time_counter.h"

constexpr int kBarButtons = 10;
constexpr u32 kBarFadeMs = 150;

enum BarButtonState : u32 { kBarDisabled = 0, kBarNormal = 1, kBarHover = 2, kBarActive = 3 };

struct BarButtonFrame {
  u32 slot;              // skin frame slot, 0 none
  Rect rect;             // inside the window
  const MaskBuffer* mask;
  u8 startAlpha;
  u8 alphaRange;
  u32 fading;            // 1 while a fade runs
  TimeCounter fade;
  u32 direction;         // 1 fading in, 0 out
};

// Made by the skin's load, deleted with the skin.
struct BarButton {
  u32 state;
  BarButtonFrame frames[4];  // by state
};
extern BarButton* BarButtons[kBarButtons];

// The bar button under the cursor (1-10), set by the mouse handler; 0 none.
extern u32 BarHoverId;
// Set by a quick save made while a message or a choice was showing: the
// quick-save button shows its active frame while the quick-save sound plays.
extern u32 BarQuickSaved;

void InitBarButton(BarButton* button, const Rect rects[4], const u32 slots[4], const MaskBuffer* const masks[4]);
// The ten buttons from the loaded skin's frames (part of the skin's load).
void MakeBarButtons();
void FreeBarButtons();

void SetBarButtonState(BarButton* button, u32 state, int instantA, int instantB);
void UpdateBarButtons(i32 windowX, i32 windowY);
void ResetBarButtonStates();
void ResetBarButtons();  // the input handlers' name for ResetBarButtonStates
void AdvanceBarButtonCounters(u32 ms);
void DrawBarButtonsFaded(double progress);
// 1-10 the hit mask's value, 0 inside the window where no button is, -1 outside.
i32 BarHitTest(i32 x, i32 y);
// A frame's alpha now (0-255).
u32 BarFrameAlpha(const BarButtonFrame& frame, u32 state, u32 index);
