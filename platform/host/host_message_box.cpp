#include "platform/host/host_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/host/host_module.h"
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
  const std::string c = ToDisplayText(caption);
  // Said on standard error first, so that a player who started the game
  // from a terminal reads why, whatever becomes of the box.
  std::string line = ToDisplayText(text);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  fprintf(stderr, "[%s] %s\n", c.c_str(), line.c_str());
  fflush(stderr);
  if (HostIsHeadless()) return kBoxAnswerOk;
  // SDL's own box on X draws with the server's core fonts, which have no
  // Japanese: it stands in only where the toolkit cannot show one.
  if (HostShowToolkitMessageBox(type, c.c_str(), line.c_str())) return kBoxAnswerOk;
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  const u32 icon = type & 0xF0;
  if (icon == kBoxIconStop) flags = SDL_MESSAGEBOX_ERROR;
  if (icon == kBoxIconWarning) flags = SDL_MESSAGEBOX_WARNING;
  SDL_ShowSimpleMessageBox(flags, c.c_str(), line.c_str(), reinterpret_cast<SDL_Window*>(owner));
  return kBoxAnswerOk;
}
