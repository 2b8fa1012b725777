// The screen frame: letterbox and framed styles.
#pragma once
#include "platform/host/kelt_types.h"

u32 RenderScreenFrame(u32 dtMs);  // 1 when it drew
void SetScreenFrame(int frame);
// A transition of durationMs starts: a pending style change fades with it
// (its clock restarted with that length when idle).
void StartScreenFrameFade(u32 durationMs);
// The running transition's duration changed: a running fade follows it.
void FollowScreenFrameFade(u32 durationMs);
// Ends the frame for a return to the title: its counter stops; with no
// kind set it goes off, else it fades out (vanishing) from a fresh slot 2013.
void FadeOutScreenFrame();
