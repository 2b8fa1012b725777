/*
 * Decodes a bit mask from an open entry into the caller's buffer, checking the header against the
 * buffer and the entry before any memory is allocated for the packed data.
 */
#include "platform/files/fil_file.h"

#include <cstdlib>

#include "platform/files/byte_order.h"
#include "platform/files/lzss.h"
#include "platform/files/zel_format.h"

int ReadFilterStream(ArcStream* s, u8* buffer, size_t bufferBytes, u32* width, u32* height) {
  u8 head[12];
  if (!ArcReadAt(s, 0, head, sizeof head)) return 0;
  u32 w = GetU32(head), h = GetU32(head + 4), dataSize = GetU32(head + 8);
  if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide) return 0;
  // Rows are padded to whole bytes: width 10 and height 4 give 2 * 4 = 8 bytes.
  size_t bytes = size_t((w + 7) / 8) * h;
  if (bytes > bufferBytes || u64(bytes) > u64(dataSize) * kLzssMaxExpansion) return 0;
  // The subtraction cannot wrap, since reading the header proved the entry holds at least 12
  // bytes.
  if (u64(dataSize) > u64(s->size) - sizeof head) return 0;
  u8* data = static_cast<u8*>(malloc(dataSize ? dataSize : 1));
  if (!data) return 0;
  int ok = ArcReadAt(s, sizeof head, data, dataSize) && LzssDecode(data, dataSize, buffer, bytes) == i64(bytes);
  free(data);
  if (ok && width) *width = w;
  if (ok && height) *height = h;
  return ok;
}
