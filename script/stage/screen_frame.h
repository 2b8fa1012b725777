// The screen frame: letterbox and framed styles.
#pragma once
#include "platform/host/kelt_types.h"

u32 RenderScreenFrame(u32 dtMs);  // 1 when it drew
void SetScreenFrame(int frame);
// A frame that is on and not counting restarts its counter over ms, so that
// it fades with the transition that starts with it.
void RestartScreenFrameCounter(u32 ms);
// Ends the frame for a return to the title: its counter stops; with no
// kind set it goes off, else it fades out (vanishing) from a fresh slot 2013.
void FadeOutScreenFrame();
