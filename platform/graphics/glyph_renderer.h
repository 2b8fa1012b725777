// Drawing Shift-JIS text onto surface slots: smoothed (grey glyphs painted
// with a vertical colour gradient, optionally outlined, their coverage written
// into an 8-bit layer the caller uses as alpha mask) or flat (one colour,
// optionally outlined with four offset copies).
#pragma once
#include "platform/host/host_font.h"
#include "platform/host/kelt_types.h"

// The smoothed way is allowed; cleared for the rest of the run when a smoothed
// font cannot be made or a grey glyph cannot be obtained.
#include "state/shell_state.h"  // SmoothTextEnabled

// Indexed by the text colour index 0-15. top/bottom: 0x00RRGGBB (the
// gradient's colours); edge: 0x00BBGGRR (the outline colour).
struct GlyphColorTableSet {
  u32 top[16];
  u32 bottom[16];
  u32 edge[16];
};
extern const GlyphColorTableSet GlyphColorTables;

// Flat colours of colour indexes 0-6 (0x00BBGGRR) and the flat outline colour.
extern const u32 GdiTextColors[7];
extern const u32 GdiOutlineColor;

// Draws text at (x, y) on the slot (-1 the back buffer) in cells of
// cellWidth x cellHeight per byte. layer8: the slot's coverage layer (one byte
// per pixel, pitch = slot width) or null for flat text. charColors: null or
// one colour index per text byte. Returns max(cellHeight, lowest glyph bottom
// - y), or 0 when no font could be made or memory ran out.
i32 DrawGlyphString(int slot, int colorIndex, int x, int y, int cellWidth, int cellHeight, const char* fontFace,
                    const char* text, u8* layer8, const u8* charColors);

// Writes min(4 x level, 255) into the layer for every glyph pixel whose level
// is not 0; the glyph's top-left pixel goes to layer byte offset. Columns past
// the pitch and rows past layerRows are cut.
void BlitGlyph(u8* layer, const u8* glyph, i32 width, i32 rows, i64 offset, i32 layerPitch, i32 layerRows);
// The same with the glyph's top-left at column x, row y (which may be negative).
void BlitGlyphAt(u8* layer, const u8* glyph, i32 width, i32 rows, i32 x, i32 y, i32 layerPitch, i32 layerRows);

// Makes the game's font for a face and cell size. 1/0.
int CreateGameFont(const char* face, HostFont** out, int cellWidth, int cellHeight, int antialias);

// Cuts a string in place to at most 23 bytes without splitting a double-byte
// character (the cut falls at 22 when one would cross byte 23).
void TruncateDbcsString(char* string);
