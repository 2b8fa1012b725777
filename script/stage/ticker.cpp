// The ticker: the strip is drawn piece by piece through the window, pieces
// breaking at the edge zones (which ramp the coverage down) and at the end of
// the strip (where a looping ticker starts the text again).
#include "script/stage/ticker.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files/byte_order.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/glyph_renderer.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/sjis.h"
#include "script/stage/overlay_bits.h"
#include "state/user_settings.h"

// Null until CreateTicker succeeds and again after DeleteTicker, so each function that uses it
// checks it first.
TickerObject* Ticker;

namespace {

constexpr i32 kEdge = 32;

// Remainder that stays in 0 to m - 1 for a negative a too: Mod(-5, 100) is 95. A modulus of zero
// or less gives 0 instead of dividing by it.
i64 Mod(i64 a, i64 m) { return m > 0 ? ((a % m) + m) % m : 0; }

const char* TickerFace(const TickerObject& t) {
  return t.fontChoice ? GameSettings.SpecialFontName : MessageFontFace();
}

void ReleaseStrip(TickerObject& t) {
  ReleaseSlot(int(t.slot));
  FreeAlignedBuffer(&t.plane);
}

// One piece of the span: strip columns [u, u + w) to screen column sx.
void DrawPiece(TickerObject& t, i32 sx, i32 u, i32 w, int ramp) {
  if (w <= 0) return;
  const Rect stripRect{u, 0, u + w, i32(t.stripHeight)};
  PlaneRegion region{};
  // The ramp is written into the coverage plane itself, so RestorePlaneRect must follow the blit.
  // Otherwise these columns would stay dimmed when they scroll on into the middle of the window.
  if (ramp >= 0) DimPlaneRectRamp(&stripRect, &region, 64, t.plane.data, t.stripWidth, t.stripHeight, ramp, 255);
  const BlitSize size{w, i32(t.stripHeight)};
  const Point from{u, 0}, at{sx, t.y};
  AlphaBlitBounded(&size, &from, kSlotScreenImage, kSlotScreenImage, int(t.slot), &at, &at, 0, t.plane.data,
                   t.plane.bytes, kAlphaBlitMask);
  if (ramp >= 0) RestorePlaneRect(&region);
}

}  // namespace

void CreateTicker() {
  if (Ticker) return;
  Ticker = new (std::nothrow) TickerObject{};
  if (!Ticker) return;
  Ticker->slot = u32(kSlotTicker);
  Ticker->width = 1280;
}

void DeleteTicker() {
  if (!Ticker) return;
  ReleaseStrip(*Ticker);
  delete Ticker;
  Ticker = nullptr;
}

u32 TickerExists() { return Ticker != nullptr; }

int SetTicker(const char* text, u32 charWidth, u32 charHeight, u32 colour, u32 fontChoice, i32 speed, u32 oneShot,
              i32 windowWidth) {
  if (!Ticker) return 0;
  TickerObject& t = *Ticker;
  // The old plane and the active flag go before anything can fail, so a failed call leaves a
  // ticker that DrawTicker skips.
  FreeAlignedBuffer(&t.plane);
  t.active = 0;
  // A longer text is cut where a whole character ends.
  memset(t.text, 0, sizeof t.text);
  SjisCopyBounded(t.text, sizeof t.text, text ? text : "");
  t.charWidth = std::clamp<u32>(charWidth, 1, kTickerMaxCell);
  t.charHeight = std::clamp<u32>(charHeight, 1, kTickerMaxCell);
  t.colour = std::min<u32>(colour, 15);
  t.fontChoice = fontChoice;
  t.speed = std::max(speed, 0);
  t.oneShot = oneShot;
  t.requestedWidth = u32(std::max(windowWidth, 0));
  // One cell per byte, so a two-byte character gets two cells, plus a 2-pixel margin on each side:
  // 10 bytes at width 12 give 124. Even an empty text leaves 4 columns, so the loop in DrawTicker
  // still moves forward.
  t.stripWidth = u32(strlen(t.text)) * t.charWidth + 4;
  t.stripHeight = t.charHeight + 4;
  ReleaseSlot(int(t.slot));
  if (!CreateSlotSurface(int(t.slot), i32(t.stripWidth), i32(t.stripHeight))) return 0;
  if (!AllocAlignedBuffer(&t.plane, size_t(t.stripWidth) * t.stripHeight, true)) return 0;
  t.renderPending = 1;
  t.entering = 1;
  t.active = 1;
  t.position = 0;
  t.width = std::max(windowWidth, kTickerMinWidth);
  return 1;
}

void AdvanceTicker(int steps) {
  if (!Ticker || !Ticker->active) return;
  TickerObject& t = *Ticker;
  // Summed in 64 bits so that a large speed cannot overflow. With width 1280 and strip 124, a
  // looping position of 1410 becomes 1280 + 130 % 124 = 1286; it never drops below the width, so
  // the text does not enter again.
  i64 pos = i64(t.position) + i64(t.speed) * std::max(steps, 0);
  // A looping ticker repeats every strip width once the window is full, so
  // its position is kept inside one turn.
  if (!t.oneShot && pos >= t.width + i64(t.stripWidth))
    pos = t.width + Mod(pos - t.width, t.stripWidth);
  t.position = i32(std::min<i64>(pos, INT32_MAX));
}

u32 DrawTicker(const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect) {
  if (!Ticker) return 0;
  TickerObject& t = *Ticker;
  if (t.status != 0 || !t.plane.data || !t.active) return 0;
  const int slot = int(t.slot);
  // Rendering waits until the first draw after a change; surface and coverage are both cleared so
  // that no old glyphs remain.
  if (t.renderPending) {
    FillSlotColor(slot, 0);
    memset(t.plane.data, 0, t.plane.bytes);
    DrawGlyphString(slot, int(t.colour), 2, 2, int(t.charWidth), int(t.charHeight), TickerFace(t), t.text,
                    t.plane.data, nullptr);
    t.renderPending = 0;
  }
  i32 len = t.width;
  if (t.entering) {
    if (t.position >= t.width)
      t.entering = 0;
    else
      len = t.position;
  }
  // At position = width the strip's first column is at the left edge, and one strip width later
  // the last has left: 1280 + 124 = 1404. Stopping frees the plane, so nothing may be drawn after
  // it.
  if (t.oneShot && i64(t.position) >= i64(t.stripWidth) + t.width) {
    StopTicker();
    return 0;
  }
  const i32 strip = i32(t.stripWidth);
  // Once the window is full, position - width columns have passed its left edge: position 1300
  // with width 1280 starts at strip column 20.
  i32 u = t.entering ? 0 : i32(Mod(i64(t.position) - t.width, strip));
  i32 sx = t.x + t.width - std::max(len, 0);
  const i32 end = t.x + t.width;
  const i32 leftZone = t.x + kEdge, rightZone = end - kEdge;
  while (sx < end) {
    if (u >= strip) {
      if (t.oneShot) break;
      u = 0;
    }
    i32 stop = end;
    if (sx < leftZone) stop = std::min(stop, leftZone);
    else if (sx < rightZone) stop = std::min(stop, rightZone);
    // Each piece ends at the nearest zone border, window end or strip end, so it has one ramp and
    // unbroken source columns. From column 20 of a 124-wide strip in a window at x 0, the pieces
    // are 0-32, 32-104, then column 0 again from 104.
    stop = std::min(stop, sx + (strip - u));
    const int ramp = sx < leftZone ? 0 : sx >= rightZone ? 1 : -1;
    DrawPiece(t, sx, u, stop - sx, ramp);
    u += stop - sx;
    sx = stop;
  }
  const Rect window{t.x, t.y, t.x + t.width, t.y + i32(t.stripHeight)};
  return WindowBits(window, messageRect, choiceRect, faceRect);
}

void InvalidateTickerPicture() {
  if (Ticker && Ticker->active) Ticker->renderPending = 1;
}

void StopTicker() {
  if (!Ticker) return;
  ReleaseStrip(*Ticker);
  Ticker->active = 0;
}

void SaveTicker(u8* out) {
  // With no ticker the block stays all zero, which LoadTicker reads as inactive.
  memset(out, 0, kTickerSaveBytes);
  if (!Ticker) return;
  const TickerObject& t = *Ticker;
  PutU32(out, u32(t.x));
  PutU32(out + 4, u32(t.y));
  PutU32(out + 8, t.active);
  PutU32(out + 12, u32(t.speed));
  PutU32(out + 16, t.oneShot);
  memcpy(out + 20, t.text, strnlen(t.text, kTickerTextBytes - 1));
  PutU32(out + 276, t.charWidth);
  PutU32(out + 280, t.charHeight);
  PutU32(out + 284, t.colour);
  PutU32(out + 288, t.fontChoice);
  // The width as asked for is stored, not the clamped one. The scroll position is not stored, so a
  // loaded ticker enters from the right again.
  PutU32(out + 292, t.requestedWidth);
}

const char* CheckTickerBlock(const u8* in) {
  if (GetU32(in + 8) > 1) return "ticker active flag out of range";
  return nullptr;
}

void LoadTicker(const u8* in) {
  if (!Ticker) return;
  StopTicker();
  TickerObject& t = *Ticker;
  t.x = i32(GetU32(in));
  t.y = i32(GetU32(in + 4));
  // An inactive block restores only the window's place; the ticker stays stopped.
  if (!GetU32(in + 8)) return;
  char text[kTickerTextBytes];
  memcpy(text, in + 20, kTickerTextBytes);
  text[kTickerTextBytes - 1] = 0;  // a damaged save may lack the end
  // SetTicker clamps the cell sizes, the colour and the speed a save may carry out of range.
  const i32 speed = i32(GetU32(in + 12));
  if (!SetTicker(text, GetU32(in + 276), GetU32(in + 280), GetU32(in + 284), GetU32(in + 288), speed, GetU32(in + 16),
                 i32(std::min<u32>(GetU32(in + 292), 4096))))
    t.active = 0;
}
