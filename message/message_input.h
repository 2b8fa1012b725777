// What the input handlers ask of the message window: its state, skip mode,
// and the player's advance of the text.
#pragma once
#include "platform/host/kelt_types.h"

int MessageActive();
int MessageWaitsForClick();
int MessageTyped();
int TimedTyping();
int GlyphFadePending();
int MessageReadBefore();
int MessageWindowHidden();  // hidden by the player
void SetMessageWindowHidden(int hidden);
int MessageWindowAnimating();
void AdvanceMessage();  // reveal, skip fades or end the wait; voices per VoiceSkip
// The waiting message ends: its lines count on the novel page (once), and
// the window stops waiting.
void EndAnsweredMessage();
int SkipOn();
int ReadSkipOn();
void StartSkip();  // skip on, glyph fades skipped, voices faded out
void StopSkip();   // skip off, read-skip stopped
void StopSkipMode();  // skip off (the window lost the player's attention)
void ToggleSkipToggle();
void ClearSkipToggle();
