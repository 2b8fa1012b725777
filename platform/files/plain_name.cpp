/*
 * Walks a name field once and turns it down at the first byte that could lead out of a folder; an
 * empty name passes.
 */
#include "platform/files/plain_name.h"

#include <cstring>

#include "platform/host/sjis.h"

bool IsPlainSaveName(const u8* field, size_t size) {
  const char* s = reinterpret_cast<const char*>(field);
  size_t n = strnlen(s, size);
  // No NUL was found within the field.
  if (n >= size) return false;
  for (size_t i = 0; i < n;) {
    u8 c = field[i];
    if (SjisIsLead(c) && i + 1 < n) {
      i += 2;
      continue;
    }
    if (c == '/' || c == '\\' || c == ':') return false;
    if (c == '.' && i + 1 < n && field[i + 1] == '.') return false;
    ++i;
  }
  return true;
}
