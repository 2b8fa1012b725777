// Random "txtcolor.def" contents through the text-colour reader: the table
// must stay within its 256 records and every name NUL-terminated in its field.
#include <cstdint>
#include <cstring>

#include "message/message_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty file reaches the parser as an empty vector's null data.
  ParseTextColorDefs(size ? data : nullptr, size);
  if (TextColorDefTable.count > u32(kTextColorDefs)) __builtin_trap();
  for (u32 i = 0; i < TextColorDefTable.count; ++i)
    if (strnlen(TextColorDefTable.entries[i].name, kTextColorNameBytes) >= size_t(kTextColorNameBytes))
      __builtin_trap();
  return 0;
}
