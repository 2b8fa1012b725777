// How much of the current message is shown: once per frame the message
// drawing asks the typewriter to reveal bytes of MessageState.text by the
// text speed, the markup's pauses and slow-typing marks, or a timed duration;
// it also decides when a typed message ends by itself.
#pragma once
#include "platform/host/kelt_types.h"

// The running per-character pause.
struct CharPauseCounterBlock {
  u32 active;
  u32 elapsedMs;
  u32 lengthMs;
};
extern CharPauseCounterBlock CharPauseCounter;
// Frame accumulators of the two presentations (frame steps since the last advance).
extern u32 AdvTypeAccumulator;
extern u32 NovelTypeAccumulator;

// Reveals up to n characters of MessageState.text from byte position `from`
// (pauses read at each byte's own position). Bytes advanced.
int AdvanceTypewriterFrom(int from, int n, u32 elapsedMs);
// The same from the reveal position (charsShown).
int AdvanceTypewriter(const char* textAtReveal, int n, u32 elapsedMs);
// Byte length of the first n characters ("\n" and double-byte characters count one).
int AdvanceChars(const char* text, int n);
// Reveal position of timed typing at clock value now.
int CountCharsShownAt(const char* text, u32 durationMs, u32 startTime, u32 elapsedMs, u32 now);

// One frame of typing; the step count comes from the frame composer.
void TypeAdvFrame(int steps, u32 elapsedMs, u32 now);
void TypeNovelFrame(int steps, u32 elapsedMs, u32 now);
// Rules for a typed message, once per frame. wasTyped: typed already when the
// frame began. The novel one calls queuePageEnd when the page's text is to
// fade out.
void EndTypedAdvMessage(u32 elapsedMs, int wasTyped, u32 now);
void EndTypedNovelMessage(int wasTyped, u32 now, void (*queuePageEnd)());

// Starts the stage motion prepared for a "%W" mark (the stage's effects own it).
void StartWaitMarkMotion();
void ResetCharPauseCounter();  // the per-character pause counter starts again
