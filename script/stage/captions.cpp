// Captions: each renders its whole text once into its own strip with a
// coverage plane, shows a growing part of it, then fades it out.
#include "script/stage/captions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/glyph_renderer.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/sjis.h"

Caption Captions[kCaptionCount];

namespace {

// A cell is the width of one byte of text, so a double-byte character takes two cells, 30 pixels.
constexpr u32 kCellWidth = 15, kCellHeight = 30;
constexpr u32 kCaptionColour = 15;
constexpr u32 kWaitMs = 1500, kCharMs = 100, kCursorMs = 500, kHoldMs = 2000, kFadeMs = 1000;

TimeCounter OneShot(u32 end, u32 delay, bool started) {
  TimeCounter c{};
  c.end = end;
  c.delay = delay;
  c.started = started ? 1 : 0;
  c.active = 1;
  return c;
}

void StopCounter(TimeCounter* c) {
  c->active = 0;
  c->current = 0;
  c->end = 0;
}

// 0x00RRGGBB of the glyph tables to the display's 0x00BBGGRR.
u32 ToBgr(u32 rgb) { return (rgb & 0x00FF00) | (rgb >> 16 & 0xFF) | (rgb & 0xFF) << 16; }

bool FadeRunning(const Caption& c) { return c.fade.active != 0; }

}  // namespace

// A lead byte makes a pair only when a valid trail byte follows; otherwise it counts as one
// character. Looking at text[i + 1] stays inside the string, since at worst it is the terminator.
// Null gives 0.
u32 CountDbcsChars(const char* text) {
  u32 n = 0;
  for (size_t i = 0; text && text[i];) {
    const u8 c = u8(text[i]);
    i += (SjisIsLead(c) && SjisIsTrail(u8(text[i + 1]))) ? 2 : 1;
    ++n;
  }
  return n;
}

// Steps over characters by the same rule as CountDbcsChars, so the two agree on where a character
// ends. An n past the end gives the length of the text in bytes.
u32 DbcsCharOffset(const char* text, u32 n) {
  size_t i = 0;
  for (u32 k = 0; text && text[i] && k < n; ++k) {
    const u8 c = u8(text[i]);
    i += (SjisIsLead(c) && SjisIsTrail(u8(text[i + 1]))) ? 2 : 1;
  }
  return u32(i);
}

void SetCaption(Caption* caption, int slot, i32 x, i32 y, const char* text) {
  Caption& c = *caption;
  c.x = x;
  c.y = y;
  c.cellWidth = kCellWidth;
  c.cellHeight = kCellHeight;
  c.colour = kCaptionColour;
  // The caption keeps its own copy: the caller's buffer may change or go.
  memset(c.text, 0, sizeof c.text);
  SjisCopyBounded(c.text, sizeof c.text, text ? text : "");
  c.fadesOut = 1;
  c.slot = u32(slot);
  c.renderPending = 1;
  c.on = 1;
  c.revealedBytes = 0;
  // The 8 extra pixels are a margin of 4 on each side of the glyphs: a 10-byte text gets a strip
  // of 158 by 38.
  const i32 width = i32(c.cellWidth * strlen(c.text) + 8), height = i32(c.cellHeight + 8);
  i32 w = 0, h = 0;
  // A caption cleared earlier has no plane although its slot may still fit.
  if (!GetSlotSize(slot, &w, &h) || w != width || h != height || !c.plane.data) {
    ReleaseSlot(slot);
    CreateSlotSurface(slot, width, height);
    AllocAlignedBuffer(&c.plane, size_t(width) * height, true);
  }
  c.fade = TimeCounter{};
  if (c.text[0]) {
    // Time is counted per character, not per byte: 10 characters take 1000 ms after the wait,
    // whether single or double byte.
    c.reveal = OneShot(CountDbcsChars(c.text) * kCharMs, kWaitMs, false);
    c.reveal.active = c.reveal.end != 0;
    c.cursor = TimeCounter{};
    c.cursor.loops = -1;
    c.cursor.end = kCursorMs;
    c.cursor.started = 1;
    c.cursor.active = 1;
  } else {
    // An empty text has no timer to end it, so the caption stays on with nothing to show until it
    // is cleared or set again.
    c.fadesOut = 0;
    c.reveal = TimeCounter{};
    c.cursor = TimeCounter{};
  }
}

// Draws the state left by the previous call and only then advances the timers, so a newly typed
// character appears at the next draw. The reveal runs first, its end starts the fade, and the end
// of the fade turns the caption off.
u32 DrawCaption(Caption* caption, u32 dtMs) {
  Caption& c = *caption;
  if (!c.on) return 0;
  i32 sw = 0, sh = 0;
  const int slot = int(c.slot);
  if (!c.plane.data || !GetSlotSize(slot, &sw, &sh) || c.plane.bytes < size_t(sw) * sh) return 0;
  if (c.renderPending) {
    // Picture and coverage are both wiped first, or the glyphs of an earlier text would remain
    // under the new ones.
    FillSlotColor(slot, 0);
    memset(c.plane.data, 0, c.plane.bytes);
    DrawGlyphString(slot, int(c.colour), 4, 4, int(c.cellWidth), int(c.cellHeight), MessageFontFace(), c.text,
                    c.plane.data, nullptr);
    c.renderPending = 0;
  }
  if (c.revealedBytes > 0) {
    // The left margin and one pixel more are added to the typed cells, up to the strip's width: 3
    // bytes show 50 pixels.
    const i32 width = std::min<i32>(i32(c.cellWidth * c.revealedBytes + 5), sw);
    const BlitSize size{width, sh};
    const Point from{0, 0}, at{c.x - 4, c.y - 4};
    PlaneRegion region{};
    // Also through the 2 s hold before the fade starts, at 255 / 256.
    const bool dim = FadeRunning(c);
    if (dim) {
      const Rect whole{0, 0, sw, sh};
      // The fade scales the coverage itself, 127 at half way. It is undone after the blit, because
      // the plane is rendered only once and the next draw must scale from full coverage again.
      DimPlaneRect(&whole, &region, u16((1.0 - GetCounterProgress(&c.fade)) * 255.0), c.plane.data, u32(sw),
                   u32(sh));
    }
    AlphaBlitBounded(&size, &from, kSlotScreenImage, kSlotScreenImage, slot, &at, &at, 0, c.plane.data,
                     c.plane.bytes, kAlphaBlitMask);
    if (dim) RestorePlaneRect(&region);
  }
  if (c.cursor.active) {
    i32 cw = 0, ch = 0;
    if (!GetSlotSize(kSlotTextCursor, &cw, &ch) || cw != i32(c.cellWidth) || ch != i32(c.cellHeight)) {
      ReleaseSlot(kSlotTextCursor);
      CreateSlotSurface(kSlotTextCursor, i32(c.cellWidth), i32(c.cellHeight));
    }
    // The captions share this one cursor slot, so it is filled again with the caption's own colour
    // before each use.
    FillSlotColor(kSlotTextCursor, ToBgr(GlyphColorTables.top[c.colour & 15]));
    const BlitSize size{i32(c.cellWidth), i32(c.cellHeight)};
    const Point from{0, 0}, at{c.x + i32(c.revealedBytes * c.cellWidth), c.y};
    // The block goes from opaque to clear during each 500 ms loop, in the cell just after the
    // typed text.
    AlphaBlit(&size, &from, kSlotScreenImage, kSlotScreenImage, kSlotTextCursor, &at, &at,
              u32((1.0 - GetCounterProgress(&c.cursor)) * 255.0), nullptr, 0);
  }
  if (!FadeRunning(c)) {
    if (c.reveal.active) {
      const u32 chars = CountDbcsChars(c.text);
      // The fraction is cut to whole characters and then turned into bytes, so a double-byte
      // character is never shown by half: 0.35 of 10 characters shows 3.
      c.revealedBytes = DbcsCharOffset(c.text, u32(GetCounterProgress(&c.reveal) * chars));
      AdvanceCounter(&c.reveal, dtMs);
      if (!c.reveal.active) {
        // The progress above was read before the advance, so the last characters are added here.
        c.revealedBytes = u32(strlen(c.text));
        if (c.fadesOut)
          c.fade = OneShot(kFadeMs, kHoldMs, false);
        else
          StopCounter(&c.cursor);
      }
    }
  } else {
    AdvanceCounter(&c.fade, dtMs);
    if (!c.fade.active) c.on = 0;
  }
  if (c.cursor.active) AdvanceCounter(&c.cursor, dtMs);
  return 1;
}

// The strip's surface stays in its slot; only the coverage plane is freed, which SetCaption takes
// as a reason to build both again.
void ClearCaption(Caption* caption) {
  Caption& c = *caption;
  c.on = 0;
  FreeAlignedBuffer(&c.plane);
  StopCounter(&c.reveal);
  StopCounter(&c.cursor);
  StopCounter(&c.fade);
}

// A running fade keeps DrawCaption from advancing the reveal, so a half-typed text fades as it
// stands.
void ResetCaptionTiming(Caption* caption) { caption->fade = OneShot(kFadeMs, 0, true); }

// Hours from 12 on are PM less 12, so 15:05 gives PM03:05 and noon gives PM00.
void FormatClockCaption(i32 hour, i32 minute, char* out, size_t outBytes) {
  char ascii[32];
  const bool am = hour < 12;
  snprintf(ascii, sizeof ascii, "%s%02d", am ? "AM" : "PM", am ? hour : hour - 12);
  // Letters and digits become their double-byte forms; anything else stays.
  auto wide = [](const char* in, std::string* to) {
    for (const char* p = in; *p; ++p) {
      const u8 ch = u8(*p);
      if (ch >= '0' && ch <= '9') {
        // In Shift-JIS the full-width digits start at 0x824F and the capitals at 0x8260: '7'
        // becomes 0x82 0x56.
        to->push_back(char(0x82));
        to->push_back(char(0x4F + (ch - '0')));
      } else if (ch >= 'A' && ch <= 'Z') {
        to->push_back(char(0x82));
        to->push_back(char(0x60 + (ch - 'A')));
      } else {
        to->push_back(char(ch));
      }
    }
  };
  std::string text;
  wide(ascii, &text);
  text += ":";
  snprintf(ascii, sizeof ascii, "%02d", minute);
  wide(ascii, &text);
  SjisCopyBounded(out, outBytes, text.c_str());
}

void DrawCaptions(u32 dtMs) {
  for (Caption& c : Captions) DrawCaption(&c, dtMs);
}

// Only marks the strips: the next DrawCaption renders each from the caption's own text, with its
// timing unchanged.
void InvalidateCaptionPictures() {
  for (Caption& c : Captions)
    if (c.on) c.renderPending = 1;
}

void ClearChapterCaption() { ClearCaption(&Captions[kCaptionChapter]); }

void StopCaptions() {
  for (Caption& c : Captions) ClearCaption(&c);
}
