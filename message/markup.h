// Message markup: ruby annotations "{base:ruby}" go to the ruby table, every
// other token is interpreted and removed, leaving the display text (with its
// two-byte "\n" breaks) and the per-byte arrays of MessageState.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kMarkupTokenCount = 32;
struct MarkupToken {
  const char* token;
  u8 operandBytes;
};
extern const MarkupToken MarkupTokenTable[kMarkupTokenCount];
extern const char* const MarkupColourCodes[16];

// Takes the ruby annotations out of text (a 1024-byte field). keep 0 clears
// the ruby table first; keep 1 (an appended text) adds to it.
void ParseRuby(char* text, int keep);

// Bytes of the markup token (operand included) starting at position; 0 when
// none starts there or it is the line break.
int MeasureControlToken(const char* position);

// The entry of MarkupTokenTable that starts at s (the first whose token is a
// prefix), -1 for none. *length: the token's bytes with its operand;
// *operandBytes: the operand's bytes, 0 when too few characters follow (an
// operand never ends inside a double-byte character).
int MatchMarkupToken(const char* s, int* length, int* operandBytes);
// A decimal number (leading blanks and a sign allowed) from exactly n bytes;
// false when no digit is there.
bool ReadMarkupNumber(const char* s, int n, i32* out);

// Interprets every token of text (MessageState's text field), rewriting it in
// place as display text and filling the per-byte arrays. colour: the start
// colour index. With keep, source bytes below keepFrom keep the colour and
// link already recorded for them (the shown part of a message being appended to).
void BuildDisplayText(int colour, char* text, int keep, int keepFrom);

// Length in bytes of the character at s: 2 for a legal double-byte pair, else 1
// (0 at the terminator).
int MessageCharLen(const char* s);
