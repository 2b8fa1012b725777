/*
 * Serves the program's texts from a Shift-JIS cache, converted from UTF-8 in one go on first use,
 * and formats message box texts. ShowMessage and FormatMessageText share one formatter, so both
 * yield the same text.
 */
#include "shell/string_table.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/sjis.h"
#include "resources/program_texts.h"

char StringTableCache[17][kStringBufferBytes];

namespace {

constexpr size_t kMessageBytes = 256;
bool StringTableLoaded;

void LoadStringTable() {
  for (int i = 0; i < kStringTableCount; ++i) {
    memset(StringTableCache[i], 0, kStringBufferBytes);
    SjisCopyBounded(StringTableCache[i], kStringBufferBytes, Utf8ToSjis(kStringTableUtf8[i]).c_str());
  }
  StringTableLoaded = true;
}

void FormatMessageTextV(char* out, const char* format, va_list args) {
  va_list copy;
  // Measuring uses up an argument list, so it works on a copy and args stays fresh for the second
  // pass. A formatting error or an empty result leaves only the line break.
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> full(n > 0 ? size_t(n) + 1 : 1, 0);
  if (n > 0) vsnprintf(full.data(), full.size(), format, args);
  // Room for the text, "\r\n" and the NUL; the cut never splits a character.
  SjisCopyBounded(out, kMessageBytes - 2, full.data());
  strcat(out, "\r\n");
}

}  // namespace

char* GetResString(int id) {
  static char empty[1];
  if (!StringTableLoaded) LoadStringTable();
  if (id < 1 || id > kStringTableCount) {
    // Callers get a writable pointer, so the shared empty string is terminated anew each time.
    empty[0] = 0;
    return empty;
  }
  return StringTableCache[id - 1];
}

void FormatMessageText(char* out256, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatMessageTextV(out256, format, args);
  va_end(args);
}

int ShowMessage(HostWindow* owner, u32 type, const char* caption, const char* format, ...) {
  char text[kMessageBytes];
  va_list args;
  va_start(args, format);
  FormatMessageTextV(text, format, args);
  va_end(args);
  return HostShowMessageBox(owner, type, caption, text);
}
