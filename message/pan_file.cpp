/*
 * Decodes a counted array of fixed-size records from a byte buffer into a table, trimming the
 * count to what the buffer can hold.
 */
#include "message/pan_file.h"

#include <algorithm>
#include <cstring>

#include "platform/files/byte_order.h"

int ParsePanTable(const u8* data, size_t size, PanTableData* table) {
  table->count = 0;
  table->entries.clear();
  if (!data || size < 4) return 0;
  u32 count = GetU32(data);
  size_t room = (size - 4) / sizeof(PanEntry);
  // A count of 3 in 40 bytes leaves room for (40 - 4) / 32 = 1 entry, and the result is 0.
  size_t n = std::min<size_t>(count, room);
  table->entries.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const u8* p = data + 4 + i * sizeof(PanEntry);
    PanEntry& e = table->entries[i];
    e.xOffset = i32(GetU32(p));
    std::memcpy(e.picture, p + 4, sizeof e.picture);
    std::memcpy(e.voicePrefix, p + 17, sizeof e.voicePrefix);
    e.picture[sizeof e.picture - 1] = 0;
    e.voicePrefix[sizeof e.voicePrefix - 1] = 0;
  }
  table->count = u32(n);
  return n == count ? 1 : 0;
}
