#include "screens/startup_save_name.h"

#include "platform/host/sjis.h"

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Advances past prefix (ASCII, any case); null when title does not start with it.
const char* SkipPrefix(const char* title, const char* prefix) {
  for (; *prefix; ++prefix, ++title)
    if (Lower(*title) != *prefix) return nullptr;
  return title;
}

// Digits up to the end of the title (its first "." or the end of the text).
// Leading zeros are fine ("save012"); a value past 9999 is out of every range.
bool ReadSlotNumber(const char* s, const char* end, i32* value) {
  if (s == end) return false;
  i32 v = 0;
  for (; s < end; ++s) {
    if (*s < '0' || *s > '9') return false;
    v = v * 10 + (*s - '0');
    if (v > 9999) return false;
  }
  *value = v;
  return true;
}
}  // namespace

int ParseStartSaveTitle(const char* path, StartSaveSlot* out) {
  if (!path || !out) return 0;
  // The title starts after the last separator; a trail byte of a double-byte
  // character may look like "\", so the path is walked character by character.
  const char* title = path;
  for (const char* p = path; *p;) {
    int n = SjisCharLen(p);
    if (n == 1 && (*p == '\\' || *p == '/')) title = p + 1;
    p += n;
  }
  const char* end = title;
  while (*end && *end != '.') end += SjisCharLen(end);

  i32 n = 0;
  if (const char* digits = SkipPrefix(title, "asave")) {
    if (!ReadSlotNumber(digits, end, &n) || n < 1 || n > 5) return 0;
    out->slot = n;
    out->isAuto = 1;
    return 1;
  }
  if (const char* digits = SkipPrefix(title, "save")) {
    if (!ReadSlotNumber(digits, end, &n)) return 0;
    if (!((n >= 1 && n <= 90) || (n >= 101 && n <= 105))) return 0;
    out->slot = n;
    out->isAuto = 0;
    return 1;
  }
  return 0;
}
