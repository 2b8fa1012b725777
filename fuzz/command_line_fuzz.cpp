// Command lines of any bytes: the start name always fits its buffer and is
// terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  char start[kPathBytes + 16];
  memset(start, 0, sizeof start);
  memset(start + kPathBytes, 0x5A, 16);
  u32 flag = 0;
  int r = ParseCommandLine(line.c_str(), start, &flag);
  for (int i = 0; i < 16; ++i) {
    if (u8(start[kPathBytes + i]) != 0x5A) abort();
  }
  if (r == 0 && (start[0] == 0 || strnlen(start, kPathBytes) == kPathBytes)) abort();
  return 0;
}
