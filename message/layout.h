// Line breaking and layout of the display text: extra "\n" breaks only where
// the kinsoku rules forbid the natural break, then each byte's size, line and
// baseline offset packed into MessageState's layout words.
#pragma once
#include "platform/host/host_font.h"
#include "platform/host/kelt_types.h"

constexpr int kLineWidthPixels = 624;

// Layout word: size (bits 23-31), line (20-22), yOffset (11-19), lineHeight (2-10).
inline u32 LayoutSize(u32 word) { return word >> 23; }
inline u32 LayoutLine(u32 word) { return (word >> 20) & 7; }
inline u32 LayoutYOffset(u32 word) { return (word >> 11) & 511; }
inline u32 LayoutLineHeight(u32 word) { return (word >> 2) & 511; }

// Null-terminated lists of Shift-JIS characters: a line may not end with
// [0] (full-width) or [1] (half-width), nor start with [2] (full-width) or [3].
extern const char* const* const KinsokuTables[4];

int GetCharsPerLine(int sizePercent);
// Inserts the kinsoku breaks into text (MessageState's text field) and shifts
// the per-byte arrays. 1 when done, 0 when a break found no place (that break
// is left out; the text and arrays stay consistent).
int WrapMessageText(char* text);
// Cuts the line built so far (NUL-terminated, room for two more bytes) and
// appends "\n". rule 0: openers at its end move to the next line; rule 1: the
// last permitted character moves down ahead of forbidden ones. moved: bytes
// taken off the end. 0 when the walk reaches the start of the line.
int InsertLineBreak(char* line, int* moved, int rule);
int IsKinsokuChar(const char* position);
// 1 when a character begins at byte n-1 of text (found by walking from the start).
int IsCharStartBefore(const char* text, int n);
void ShiftCharAttributes(int sourcePos, int moved, int breaksSoFar);
void LayoutMessageAttributes();
int MeasureLineAttributes(const char* text, int line, int* width, int* lineHeight, const u32* layout);
int MeasureLineWidth(int line, int n);
void GetFontMetrics(int cellWidth, int cellHeight, const char* face, HostTextMetrics* out);
int CountMessageLines(const char* text, u32 lineLens[3]);
