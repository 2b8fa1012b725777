// Newly typed text fades in: each drawn piece is queued as a rectangle that
// steps from 16 down to 1, drawn each frame between a base picture and the
// text surface through a ramped copy of the coverage layer. A page end fades
// the novel page's text out the same way (id -1).
#pragma once
#include "platform/graphics/slot_table.h"
#include "platform/host/kelt_types.h"

constexpr int kGlyphFadeEntries = 1024;

// Saved raw with slot saves; cleared with every new message.
struct GlyphFadeQueueBlock {
  i32 count;                        // 0-1024
  u32 speedMode;                    // message speed of the newest entry (0-3)
  u32 step[kGlyphFadeEntries];      // 16 when queued; 1 finishing; 0 done
  Rect rect[kGlyphFadeEntries];     // on the layer, clipped
  i32 id[kGlyphFadeEntries];        // -1 page-end fade-out, else 0
  u32 cursorFlag[kGlyphFadeEntries];
  u32 colour[kGlyphFadeEntries];    // cursor colour 0x00BBGGRR
  i32 cursorSize[kGlyphFadeEntries][2];
  u32 elapsed[kGlyphFadeEntries];   // frame steps towards the next step
};
extern GlyphFadeQueueBlock GlyphFadeQueue;
// Set by a click: every fade completes at the next draw. Cleared by a new message.
extern u32 GlyphFadeSkip;

// Queues rect (1) or, when flushing or the text speed is instant, completes
// the running fades instead (1). 0 when the queue is full or the rectangle
// lies outside the clip (ADV 1280x224, or the whole screen).
int AddGlyphFade(const Rect* rect, int flushA, int flushB, i32 id, u32 cursorFlag, i32 cursorW, i32 cursorH,
                 u32 colour, int fullScreenClip);
void AdvanceGlyphFades(int steps, u32 elapsedMs);
// Blends the queued rectangles of textSlot over baseSlot into dstSlot through
// layer (pitch = the text slot's width). 1 when a page-end fade completed.
int DrawGlyphFades(int dstSlot, int baseSlot, int textSlot, u8* layer);
bool IsGlyphFadePending();
void ClearGlyphFades();
