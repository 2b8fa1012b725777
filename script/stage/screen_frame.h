// The screen frame over the whole stage picture: none, letterbox bands, a
// sepia picture frame or a television frame. A change of style fades in or
// out with the next screen transition. The style lives in engine variable 991.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"
#include "platform/time/time_counter.h"

constexpr int kScreenFrameStyles = 4;

struct ScreenFrameStateBlock {
  u32 index;       // current style 0-3
  u32 previous;    // style before the last change (drawn while it fades out)
  i32 direction;   // +1 the new style fades in, -1 the old one fades out
  u32 fading;      // a change is in progress
  TimeCounter fade;
};
extern ScreenFrameStateBlock ScreenFrameState;
extern MaskBuffer ScreenFrameMask;  // styles 2 and 3, 1280x720

u32 RenderScreenFrame(u32 dtMs);  // 1 when it drew
// 1, or 0 for a style outside 0-3 (nothing changes) or a picture or mask that
// does not load (no frame is left, without fade).
int SetScreenFrame(int frame);
// A transition of durationMs starts: a pending style change fades with it
// (its clock restarted with that length when idle).
void StartScreenFrameFade(u32 durationMs);
// The running transition's duration changed: a running fade follows it.
void FollowScreenFrameFade(u32 durationMs);
// Ends the frame for a return to the title, as a change to style 0 does.
void FadeOutScreenFrame();
void ReleaseScreenFrame();  // slot 2013 and the mask freed (game exit)
