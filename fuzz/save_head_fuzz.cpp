// The heads of quick and auto saves (thumbnail, stamp, script name and
// position) as the rings read them: any bytes at any claimed file length.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "screens/save_layout.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The first word claims the file's length around a save's sizes.
  u32 claim = u32(data[0]) | u32(data[1]) << 8 | u32(data[2]) << 16;
  u64 fileSize = kSaveBodyBytes + (claim & 0x1ffff) - 0x100;
  SaveHead head;
  if (ParseSaveHead(data + 3, size - 3, fileSize, &head)) {
    if (head.scriptName[sizeof head.scriptName - 1] != 0) abort();
  }
  return 0;
}
