// Fonts: outline glyphs as 8-bit grey bitmaps, text metrics, flat text and the
// list of installed faces. Faces are named in Shift-JIS as the game names them
// ("ＭＳ ゴシック"); a name that is not installed resolves to the closest
// installed Japanese face, never to nothing while any font is installed.
#pragma once
#include "platform/host/host_surface.h"
#include "platform/host/kelt_types.h"

struct HostFont;

// Metrics of a font in pixels. height = ascent + descent is the cell height
// the font was made for; aveCharWidth is the half-width advance.
struct HostTextMetrics {
  i32 height;
  i32 ascent;
  i32 descent;
  i32 internalLeading;
  i32 externalLeading;
  i32 aveCharWidth;
  i32 maxCharWidth;
};

// Placement of one glyph bitmap: its size (black box), the top-left corner of
// the box relative to the pen on the baseline (y grows upward), and the advance.
struct HostGlyphMetrics {
  u32 blackBoxX;
  u32 blackBoxY;
  i32 originX;
  i32 originY;
  i16 cellIncX;
  i16 cellIncY;
};

// Makes a font whose half-width cell is cellWidth x cellHeight pixels (a
// double-byte character takes two cells). antialias 0 gives two-level glyphs.
// Returns null when the size is out of range or no font file can be opened.
HostFont* HostCreateFont(const char* faceSjis, int cellWidth, int cellHeight, int antialias);
void HostDestroyFont(HostFont* font);
int HostGetTextMetrics(const HostFont* font, HostTextMetrics* out);  // 1/0

// The grey bitmap of one character (code: a single byte, or lead << 8 | trail
// of a Shift-JIS pair): levels 0-64, rows padded to a multiple of 4 bytes.
// With buffer null returns the bytes needed (0 for an empty glyph) and fills
// metrics; with a buffer of that size writes the bitmap and returns its size.
// Returns -1 when the font or the character cannot be rendered.
i64 HostGetGlyphGray(HostFont* font, u32 code, HostGlyphMetrics* metrics, u8* buffer, u32 bufferSize);

// Draws text (Shift-JIS, len bytes) in one flat colour without smoothing, the
// cell's top-left corner at (x, y), background untouched. pixel is a value in
// the surface's own format. Returns 1, or 0 when nothing could be drawn.
int HostDrawText(HostSurface* surface, HostFont* font, int x, int y, const char* text, int len, u32 pixel);

// Calls back once per installed fixed-pitch face that covers Japanese, with its
// family and style names in Shift-JIS, in a stable order (by family name).
void HostEnumJapaneseFixedFonts(void (*callback)(const char* faceSjis, const char* styleSjis, void* user),
                                void* user);

// Test aids: how many glyph bitmaps have been rendered so far, and a switch
// that makes every grey-glyph request fail (as a system without grey glyphs).
u64 HostGlyphRenderCount();
void HostSetGrayGlyphsUnavailable(bool unavailable);
