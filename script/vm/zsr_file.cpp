/*
 * Builds script files by scrambling the body and appending the trailer, and checks script names.
 */
#include "script/vm/zsr_file.h"

#include <cstring>

std::vector<u8> MakeScriptFile(const std::vector<u8>& body, u32 trailer0, u32 trailer1) {
  std::vector<u8> out;
  out.reserve(body.size() + kScriptTrailerBytes);
  for (u8 b : body) out.push_back(ScrambleScriptByte(b));
  // Low byte first: 0x01020304 is written as 04 03 02 01.
  for (u32 w : {trailer0, trailer1})
    for (int i = 0; i < 4; ++i) out.push_back(u8(w >> (8 * i)));
  return out;
}

bool IsValidScriptName(const char* name) {
  if (!name) return false;
  // Reads at most 20 bytes; a result of 20 means no NUL was found, and the name is refused.
  size_t n = strnlen(name, kScriptNameBytes);
  if (n == 0 || n >= size_t(kScriptNameBytes)) return false;
  for (size_t i = 0; i < n; ++i)
    if (name[i] == '/' || name[i] == '\\' || name[i] == ':') return false;
  return std::strstr(name, "..") == nullptr;
}
