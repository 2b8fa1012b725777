/*
 * Draws Shift-JIS strings on a slot, character by character on a grid of cells counted in bytes.
 * In the smoothed way each glyph comes from the cache or the host, its box is painted with a
 * gradient, and its coverage goes into the caller's layer, with an edge colour blended in when
 * outlining applies. If there is no layer, or grey glyphs cannot be had, DrawFlat draws the text
 * or the rest of it with the host's text function. Both ways split the text through NextCode, so a
 * string may change from one to the other midway.
 */
#include "platform/graphics/glyph_renderer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/surface_slots.h"
#include "platform/graphics/glyph_cache.h"
#include "platform/graphics/glyph_paint.h"
#include "platform/host/sjis.h"
#include "state/user_settings.h"


// Only index 3 has different top and bottom colours, 0x9696c8 to 0xc8ffff; the others give one
// plain colour. The edge row has red in the low byte, so 0x422417 is red 0x17, green 0x24, blue
// 0x42.
const GlyphColorTableSet GlyphColorTables = {
    {0xffffff, 0xb74b4b, 0xffffff, 0x9696c8, 0x50ff50, 0x7070ff, 0x70ff70, 0xb0ffb0, 0x000000, 0xff4040, 0xff5050,
     0x00f5a4, 0xffffff, 0xffffb0, 0x611830, 0xffffff},
    {0xffffff, 0xb74b4b, 0xffffff, 0xc8ffff, 0x50ff50, 0x7070ff, 0x70ff70, 0xb0ffb0, 0x000000, 0xff4040, 0xff5050,
     0x00f5a4, 0xffffff, 0xffffb0, 0x611830, 0xffffff},
    {0x422417, 0x74dcf6, 0xffffff, 0x808080, 0x008080, 0x503080, 0x0c9678, 0x057a00, 0xffffff, 0x874287, 0x8080c0,
     0x808000, 0x841e1e, 0x4b2714, 0xffffff, 0x4b2714},
};

const u32 GdiTextColors[7] = {0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xa387ff, 0xff9a40};
const u32 GdiOutlineColor = 0x00a7ff;

namespace {

// Character stepping shared by both ways: a legal double-byte pair is one
// code of two bytes, anything else one code of one byte.
int NextCode(const char* text, int i, u32* code) {
  u8 c = u8(text[i]);
  // A lead byte just before the terminator counts as a single byte, so the step never jumps over
  // the end of the string.
  if (text[i + 1] != 0 && SjisIsLead(c) && SjisIsTrail(u8(text[i + 1]))) {
    *code = (u32(c) << 8) | u8(text[i + 1]);
    return 2;
  }
  *code = c;
  return 1;
}

bool IsBlank(u32 code) { return code == 0x20 || code == 0x8140; }

int ClampColorIndex(int index) { return (index >= 0 && index < 16) ? index : 0; }

// Scratch slot of the outline: the glyph box and its one-pixel ring in the
// edge colour, blended under the glyph through the coverage layer.

// Where the coverage is high the gradient stays, where it is low the edge
// colour shows; then the coverage grows by one pixel so the ring shows too.
// Without the scratch slot the glyph keeps its coverage, unoutlined.
void DrawOutlinedGlyph(int slot, u8* layer8, i32 slotW, i32 slotH, const Rect& box, const u8* bits, u32 edgeBgr) {
  i32 w = box.right - box.left, h = box.bottom - box.top;
  BlitGlyphAt(layer8, bits, w, h, box.left, box.top, slotW, slotH);
  // A 10x14 glyph gets a 12x16 scratch surface, placed one pixel left of and above its box.
  if (!CreateSlotSurface(kSlotGlyphOutline, w + 2, h + 2)) return;
  FillSurfaceColor(GetSlotSurface(kSlotGlyphOutline), edgeBgr);
  BlitSize size{w + 2, h + 2};
  Point at{box.left - 1, box.top - 1};
  Point origin{0, 0};
  AlphaBlitBounded(&size, &at, slot, kSlotGlyphOutline, slot, &at, &origin, 0, layer8, size_t(slotW) * size_t(slotH),
                   kAlphaBlitMask);
  ReleaseSlot(kSlotGlyphOutline);
  // Must come after the blend: coverage already raised in the ring would keep the old pixels there
  // in place of the edge colour.
  DilateGlyphOutlineAt(layer8, slotW, slotH, box.left, box.top, bits, w, h);
}

// Flat text from byte index start on: each character drawn on its own cell.
void DrawFlat(int slot, int colorIndex, int x, int y, int cellWidth, const char* text, int start, HostFont* font,
              bool outline) {
  u32 color = GdiTextColors[(colorIndex >= 0 && colorIndex < 7) ? colorIndex : 0];
  for (int i = start; text[i] != 0;) {
    u32 code;
    int step = NextCode(text, i, &code);
    HostSurface* s = GetSlotSurface(slot);
    if (!IsBlank(code) && s && !s->lost) {
      PixelFormat f = MakePixelFormat(s->bitsPerPixel);
      // i counts bytes, so a double-byte character takes two cells: at width 12, one that follows
      // a single byte stands at x + 12 and the next character at x + 36.
      int pen = x + i * cellWidth;
      if (outline) {
        u32 edge = ColorToPixel(f, GdiOutlineColor);
        HostDrawText(s, font, pen - 1, y, text + i, step, edge);
        HostDrawText(s, font, pen + 1, y, text + i, step, edge);
        HostDrawText(s, font, pen, y - 1, text + i, step, edge);
        HostDrawText(s, font, pen, y + 1, text + i, step, edge);
      }
      HostDrawText(s, font, pen, y, text + i, step, ColorToPixel(f, color));
    }
    i += step;
  }
}

}  // namespace

void BlitGlyphAt(u8* layer, const u8* glyph, i32 width, i32 rows, i32 x, i32 y, i32 layerPitch, i32 layerRows) {
  if (!layer || !glyph || width < 1 || rows < 1 || layerPitch < 1) return;
  i32 pitch = GlyphBitmapPitch(width);
  for (i32 r = 0; r < rows; ++r) {
    i32 row = y + r;
    if (row < 0) continue;
    if (row >= layerRows) break;
    u8* dst = layer + i64(row) * layerPitch;
    const u8* src = glyph + i64(r) * pitch;
    for (i32 c = 0; c < width; ++c) {
      i32 col = x + c;
      // Level 0 leaves the layer as it is, so the empty part of a glyph's box does not erase a
      // neighbour already written.
      if (col < 0 || src[c] == 0) continue;
      if (col >= layerPitch) break;
      dst[col] = u8(std::min(4u * src[c], 255u));
    }
  }
}

void BlitGlyph(u8* layer, const u8* glyph, i32 width, i32 rows, i64 offset, i32 layerPitch, i32 layerRows) {
  if (layerPitch < 1 || offset < 0) return;
  BlitGlyphAt(layer, glyph, width, rows, i32(offset % layerPitch), i32(offset / layerPitch), layerPitch, layerRows);
}

int CreateGameFont(const char* face, HostFont** out, int cellWidth, int cellHeight, int antialias) {
  if (!out) return 0;
  // Face names are at most 31 bytes, cut on a character boundary.
  char name[32];
  SjisCopyBounded(name, sizeof name, face ? face : "");
  *out = HostCreateFont(name, cellWidth, cellHeight, antialias);
  // The caller owns the font and must hand it to HostDestroyFont.
  return *out ? 1 : 0;
}

void TruncateDbcsString(char* string) {
  if (!string) return;
  int i = 0;
  while (string[i] != 0) {
    int n = SjisCharLen(string + i);
    if (i + n > 23) break;
    i += n;
  }
  string[i] = 0;
}

i32 DrawGlyphString(int slot, int colorIndex, int x, int y, int cellWidth, int cellHeight, const char* fontFace,
                    const char* text, u8* layer8, const u8* charColors) {
  if (!text) return 0;
  HostFont* font = nullptr;
  if (!layer8) {
    if (!CreateGameFont(fontFace, &font, cellWidth, cellHeight, 0)) return 0;
  } else if (!CreateGameFont(fontFace, &font, cellWidth, cellHeight, int(SmoothTextEnabled))) {
    SmoothTextEnabled = 0;
    if (!CreateGameFont(fontFace, &font, cellWidth, cellHeight, 0)) return 0;
  }
  bool outline = GameSettings.FontEdge != 0;
  i32 height = cellHeight;
  int flatFrom = 0;
  // Read only now, since a failed font above may have cleared SmoothTextEnabled.
  bool smooth = layer8 && SmoothTextEnabled;
  if (smooth) {
    // -1 means nothing is left for DrawFlat; a value from 0 up is the byte it starts at.
    flatFrom = -1;
    const bool edgeSize = !((cellWidth == 9 && cellHeight == 18) || (cellWidth == 4 && cellHeight == 8));
    HostSurface* first = GetSlotSurface(slot);
    i32 slotW = first ? first->width : 0;
    i32 slotH = first ? first->height : 0;
    for (int i = 0; text[i] != 0;) {
      u32 code;
      int step = NextCode(text, i, &code);
      HostSurface* s = GetSlotSurface(slot);
      if (IsBlank(code) || !s || s->lost) {
        i += step;
        continue;
      }
      HostGlyphMetrics gm{};
      HostTextMetrics tm{};
      u8* bits = nullptr;
      bool cached = false;
      // GetGlyphCache makes only 12x24 caches, so text that finds no cache of its size is rendered
      // anew each time and its bitmaps are freed below.
      if (HasCachedGlyph(cellWidth, cellHeight, code, fontFace)) {
        bits = const_cast<u8*>(LookupGlyph(cellWidth, cellHeight, fontFace, code, &gm, &tm));
        cached = true;
      } else {
        HostGetTextMetrics(font, &tm);
        i64 need = HostGetGlyphGray(font, code, &gm, nullptr, 0);
        if (need < 0) {
          // No grey glyphs on this system: flat text from here on, for good.
          SmoothTextEnabled = 0;
          HostDestroyFont(font);
          if (!CreateGameFont(fontFace, &font, cellWidth, cellHeight, 0)) return 0;
          // Characters before i stay smoothed; DrawFlat goes on from this one with the plain font
          // just made.
          flatFrom = i;
          break;
        }
        // An empty glyph still asks for one byte, since malloc(0) may return null and would look
        // like lack of memory.
        bits = static_cast<u8*>(malloc(size_t(need > 0 ? need : 1)));
        if (!bits) {
          HostDestroyFont(font);
          return 0;
        }
        if (need > 0 && HostGetGlyphGray(font, code, &gm, bits, u32(need)) < 0) {
          free(bits);
          HostDestroyFont(font);
          return height;
        }
      }
      if (gm.blackBoxX > 0 && gm.blackBoxY > 0) {
        i32 w = i32(gm.blackBoxX), h = i32(gm.blackBoxY);
        Rect box;
        box.left = x + i * cellWidth + gm.originX;
        // y + cellHeight - descent is the baseline: with y 100, height 24, descent 4 and originY
        // 18 the top is 120 - 18 = 102.
        box.top = y + cellHeight - tm.descent - gm.originY;
        box.right = box.left + w;
        box.bottom = box.top + h;
        // Colours are indexed by byte, so a double-byte character uses its lead byte's entry.
        int ci = ClampColorIndex(charColors ? charColors[i] : colorIndex);
        GradientFillRect(GlyphColorTables.top[ci], &box, slot, GlyphColorTables.bottom[ci]);
        height = std::max(height, box.bottom - y);
        // The underscore and the 9x18 and 4x8 sizes are not outlined in the smoothed way.
        if (outline && code != 0x5F && edgeSize) {
          DrawOutlinedGlyph(slot, layer8, slotW, slotH, box, bits, GlyphColorTables.edge[ci]);
        } else {
          BlitGlyphAt(layer8, bits, w, h, box.left, box.top, slotW, slotH);
        }
      }
      // Comes after painting; once StoreGlyph returns 1 the bitmap is the cache's and must not be
      // freed here.
      if (!cached && !StoreGlyph(cellWidth, cellHeight, code, bits, &gm, &tm, fontFace)) free(bits);
      i += step;
    }
  }
  // Flat text is outlined only when the caller gave a layer, though DrawFlat does not write to
  // that layer.
  if (flatFrom >= 0) DrawFlat(slot, colorIndex, x, y, cellWidth, text, flatFrom, font, outline && layer8);
  HostDestroyFont(font);
  return height;
}
