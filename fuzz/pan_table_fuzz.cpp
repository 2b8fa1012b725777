// Reads random bytes as "pan.dat": the entry count never outruns the bytes,
// and every string ends inside its field.
#include <cstdlib>
#include <cstring>

#include "message/pan_file.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  PanTableData table;
  ParsePanTable(data, size, &table);
  if (table.entries.size() != table.count || table.count > size / sizeof(PanEntry)) std::abort();
  for (const PanEntry& e : table.entries)
    if (!std::memchr(e.picture, 0, sizeof e.picture) || !std::memchr(e.voicePrefix, 0, sizeof e.voicePrefix))
      std::abort();
  return 0;
}
