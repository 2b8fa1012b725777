// Weak stand-in for the archive reader until it is built: no archive exists.
#include <cstdio>

#include "platform/host/kelt_types.h"

__attribute__((weak)) FILE* OpenInstalledArchiveEntry(const char*, const char*, u32* size, int) {
  if (size) *size = 0;
  return nullptr;
}
