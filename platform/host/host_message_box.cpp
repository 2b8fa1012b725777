#include "platform/host/host_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/host/host_system.h"
#include "platform/host/sjis.h"

namespace {

std::string ToDisplayText(const char* sjis) {
  std::string utf8 = SjisToUtf8(sjis ? sjis : "");
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out += utf8[i];
  }
  return out;
}

}  // namespace

int HostShowMessageBox(HostWindow* owner, u32 type, const char* caption, const char* text) {
  std::string c = ToDisplayText(caption);
  std::string t = ToDisplayText(text);
  if (!HostIsHeadless()) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    u32 icon = type & 0xF0;
    if (icon == kBoxIconStop) flags = SDL_MESSAGEBOX_ERROR;
    if (icon == kBoxIconWarning) flags = SDL_MESSAGEBOX_WARNING;
    if (SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), reinterpret_cast<SDL_Window*>(owner)) == 0) {
      return kBoxAnswerOk;
    }
  }
  if (!t.empty() && t.back() == '\n') t.pop_back();
  fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
  fflush(stderr);
  return kBoxAnswerOk;
}
