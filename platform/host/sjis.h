// Shift-JIS (code page 932) text. All game text is CP932 bytes; walk it from
// the start of a string, since a trail byte may be "\" or an ASCII letter.
#pragma once
#include <string>

#include "platform/host/kelt_types.h"

// Lead byte of a double-byte character: 0x81-0x9F or 0xE0-0xFC.
inline bool SjisIsLead(u8 c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Valid trail byte: 0x40-0x7E or 0x80-0xFC.
inline bool SjisIsTrail(u8 c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Length in bytes of the character starting at s (1 or 2); a lead byte
// followed by the end of the string counts as 1.
inline int SjisCharLen(const char* s) {
  u8 c = u8(s[0]);
  return (SjisIsLead(c) && s[1] != 0) ? 2 : 1;
}

// Copies src into dst[cap] with a terminating NUL, cutting on a character
// boundary when it does not fit. Returns the number of bytes copied.
size_t SjisCopyBounded(char* dst, size_t cap, const char* src);

// Conversions through iconv's CP932. Invalid bytes become '?'.
std::string SjisToUtf8(const std::string& sjis);
std::string Utf8ToSjis(const std::string& utf8);
std::u32string SjisToUtf32(const std::string& sjis);
