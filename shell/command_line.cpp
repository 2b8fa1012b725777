#include "shell/command_line.h"

#include <cstring>

#include "platform/host/sjis.h"

u32 ForceStartupDialog;

namespace {

// Printable single bytes of the game's code page: ASCII graphics and blank,
// and the half-width katakana.
bool IsPrintableSingle(u8 c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF); }

// Bytes of the printable character at p (2 for a valid double-byte one), 0
// when it is not printable or is the end.
int PrintableCharLen(const char* p) {
  u8 c = u8(p[0]);
  if (c == 0) return 0;
  if (SjisIsLead(c)) return SjisIsTrail(u8(p[1])) ? 2 : 0;
  return IsPrintableSingle(c) ? 1 : 0;
}

}  // namespace

int MeasureSwitchToken(const char* text) {
  int n = 0;
  for (;;) {
    const char* p = text + n;
    if (*p == ' ' || *p == ',') return n;
    int len = PrintableCharLen(p);
    if (len == 0) return n;
    n += len;
  }
}

int MeasureQuotedText(const char* text) {
  int n = 0;
  for (;;) {
    const char* p = text + n;
    if (*p == '"') return n;
    int len = PrintableCharLen(p);
    if (len == 0) return n;
    n += len;
  }
}

int ParseCommandLine(const char* commandLine, char* startName, u32* savePathFlag) {
  const char* p = commandLine ? commandLine : "";
  while (*p) {
    if (*p != '/') {
      ++p;
      continue;
    }
    const char* token = p + 1;
    int len = MeasureSwitchToken(token);
    if (len == 0) return -1;
    const char* next = token + len;
    switch (token[0]) {
      case 'l': {
        if (len == 1) return -1;
        const char* path = token + 1;
        int pathLen;
        if (path[0] == '"') {
          ++path;
          pathLen = MeasureQuotedText(path);
          next = path + pathLen;
          // An unclosed quote takes the path up to where the text stops.
          if (*next == '"') ++next;
        } else {
          pathLen = len - 1;
        }
        // A path cut to fit would name another file: refuse it, as an empty one.
        if (pathLen == 0 || pathLen >= kPathBytes) return -1;
        memcpy(startName, path, size_t(pathLen));
        startName[pathLen] = 0;
        *savePathFlag = 1;
        break;
      }
      case 'n': break;
      case 's': ForceStartupDialog = 1; break;
      case 'w': NoMouseWheel = 1; break;
      default: break;
    }
    p = next;
  }
  if (startName[0] == 0) strcpy(startName, "START");
  return 0;
}

std::string JoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = Utf8ToSjis(argv[i]);
    if (arg.size() > 2 && arg[0] == '/' && arg[1] == 'l' && arg[2] != '"' &&
        arg.find_first_of(" ,") != std::string::npos) {
      arg = "/l\"" + arg.substr(2) + "\"";
    }
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}
