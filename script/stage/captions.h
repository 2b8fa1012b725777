// Captions: short lines typed onto the screen one character at a time with a
// blinking block cursor, held, then faded: the chapter title (top left) and
// the clock line (top centre), and two more records drawn by the same code.
// Not saved: a load and the return to the title clear them.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/time/time_counter.h"
#include "platform/graphics/system_pictures.h"

constexpr int kCaptionCount = 4;
constexpr int kCaptionChapter = 0;
constexpr int kCaptionClock = 1;
constexpr u32 kCaptionTextBytes = 128;  // a longer text is cut at a character boundary

struct Caption {
  u32 on;
  u32 renderPending;        // the strip is rendered before the next draw
  i32 x, y;                 // screen position of the first glyph cell
  u32 cellWidth, cellHeight;
  u32 colour;               // glyph colour index
  u32 slot;                 // the strip's surface slot
  u32 revealedBytes;        // bytes of the text shown so far
  char text[kCaptionTextBytes];  // the caption's own copy
  u32 fadesOut;             // a non-empty text fades out after it is typed
  AlignedBuffer plane;      // coverage of the strip, pitch = strip width
  TimeCounter reveal;       // 1500 ms wait, then 100 ms a character
  TimeCounter cursor;       // endless 500 ms blink
  TimeCounter fade;         // 2000 ms hold, then 1000 ms fade-out
};
extern Caption Captions[kCaptionCount];

void SetCaption(Caption* caption, int slot, i32 x, i32 y, const char* text);
u32 DrawCaption(Caption* caption, u32 dtMs);  // 1 when on with a text
void ClearCaption(Caption* caption);
void ResetCaptionTiming(Caption* caption);  // straight to the fade-out
u32 CountDbcsChars(const char* text);
u32 DbcsCharOffset(const char* text, u32 n);

// The clock line for hour and minute: "AM" or "PM" and the hour, a colon and
// the minute, letters and digits in full width. out holds at least 64 bytes.
void FormatClockCaption(i32 hour, i32 minute, char* out, size_t outBytes);

void DrawCaptions(u32 dtMs);  // in the order chapter title, clock, the other two
void InvalidateCaptionPictures();
void ClearChapterCaption();
void StopCaptions();  // the four captions stopped, their text objects deleted
