/*
 * Converts a picture file's header and record table between bytes and structs, and unpacks frame
 * data. No record stores where its data lies, so both record readers add up the sizes of the
 * frames before it, and CheckRecord tests the resulting offset before a record reaches the caller.
 * With palettes, the offset handed back is that of the palette, so the palette's length must be
 * added before calling ZelDecodeData.
 */
#include "platform/files/zel_format.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/byte_order.h"
#include "platform/files/lzss.h"

int ZelReadHeader(ArcStream* stream, ZelHeader* header) {
  u8 b[kZelHeaderBytes];
  if (!ArcReadAt(stream, 0, b, sizeof b)) return 0;
  memcpy(header->magic, b, 4);
  header->frameCount = u16(b[4] | b[5] << 8);
  header->bitsPerPixel = u16(b[6] | b[7] << 8);
  return 1;
}

namespace {
int CheckRecord(const u8* r, u64 offset, u64 palette, u32 planes, u32 entrySize, ZelFrameRecord* out) {
  ZelFrameRecord rec{GetU32(r), GetU32(r + 4), i32(GetU32(r + 8)), i32(GetU32(r + 12)), GetU32(r + 16), GetU32(r + 20)};
  if (rec.width == 0 || rec.height == 0 || rec.width > kMaxPictureSide || rec.height > kMaxPictureSide) return 0;
  u64 pixels = u64(rec.width) * rec.height;
  // The side test alone is not enough: 16384 x 16384 passes it but makes 2^28 pixels, eight times
  // this limit.
  if (pixels > kMaxPicturePixels) return 0;
  // Refuses a short record that claims a large picture, since its data could not expand to that
  // many bytes.
  if (pixels * planes > u64(rec.dataSize) * kLzssMaxExpansion) return 0;
  if (offset + palette + rec.dataSize > entrySize) return 0;
  *out = rec;
  return 1;
}
}  // namespace

int ZelReadFrameRecord(ArcStream* stream, const ZelHeader& header, u32 index, int hasPalettes, u32 planes,
                       ZelFrameRecord* record, u64* dataOffset) {
  if (index >= header.frameCount) return 0;
  std::vector<u8> table(size_t(index + 1) * kZelRecordBytes);
  if (!ArcReadAt(stream, kZelHeaderBytes, table.data(), table.size())) return 0;
  u64 offset = kZelHeaderBytes + u64(header.frameCount) * kZelRecordBytes;
  const u64 palette = hasPalettes ? kZelPaletteBytes : 0;
  // Byte 20 of a record is its dataSize. With 8-bit frames of 100, 200 and 50 bytes, index 2
  // starts at 8 + 72 + 1124 + 1224 = 2428.
  for (u32 i = 0; i < index; ++i) offset += palette + GetU32(&table[i * kZelRecordBytes + 20]);
  if (!CheckRecord(&table[size_t(index) * kZelRecordBytes], offset, palette, planes, stream->size, record))
    return 0;
  *dataOffset = offset;
  return 1;
}

int ZelReadRecords(ArcStream* stream, const ZelHeader& header, int hasPalettes, u32 planes,
                   ZelFrameRecord* records, u64* firstDataOffset) {
  if (header.frameCount == 0) return 0;
  std::vector<u8> table(size_t(header.frameCount) * kZelRecordBytes);
  if (!ArcReadAt(stream, kZelHeaderBytes, table.data(), table.size())) return 0;
  u64 offset = kZelHeaderBytes + u64(header.frameCount) * kZelRecordBytes;
  *firstDataOffset = offset;
  const u64 palette = hasPalettes ? kZelPaletteBytes : 0;
  // When a later record fails, the ones before it have already been written to records.
  for (u32 i = 0; i < header.frameCount; ++i) {
    if (!CheckRecord(&table[size_t(i) * kZelRecordBytes], offset, palette, planes, stream->size, &records[i]))
      return 0;
    offset += palette + records[i].dataSize;
  }
  return 1;
}

int ZelDecodeData(ArcStream* stream, u64 dataOffset, u32 dataSize, u8* dst, size_t expectedBytes) {
  if (dataSize > stream->size) return 0;
  // malloc(0) may return null, which would look like running out of memory.
  u8* data = static_cast<u8*>(malloc(dataSize ? dataSize : 1));
  if (!data) return 0;
  int ok = ArcReadAt(stream, dataOffset, data, dataSize) &&
           LzssDecode(data, dataSize, dst, expectedBytes) == i64(expectedBytes);
  free(data);
  return ok;
}

// Leaves the file position just past the table, where frame 0's data or palette begins.
int WriteZelHeader(FILE* file, const ZelHeader& header, const ZelFrameRecord* records) {
  if (!file || fseek(file, 0, SEEK_SET) != 0) return 0;
  u8 h[kZelHeaderBytes];
  memcpy(h, header.magic, 4);
  h[4] = u8(header.frameCount);
  h[5] = u8(header.frameCount >> 8);
  h[6] = u8(header.bitsPerPixel);
  h[7] = u8(header.bitsPerPixel >> 8);
  if (fwrite(h, 1, sizeof h, file) != sizeof h) return 0;
  for (u32 i = 0; i < header.frameCount; ++i) {
    const ZelFrameRecord& r = records[i];
    u8 b[kZelRecordBytes];
    PutU32(b, r.width);
    PutU32(b + 4, r.height);
    // A negative placement is stored as its two's complement bits; CheckRecord casts them back.
    PutU32(b + 8, u32(r.x));
    PutU32(b + 12, u32(r.y));
    PutU32(b + 16, r.greenKey);
    PutU32(b + 20, r.dataSize);
    if (fwrite(b, 1, sizeof b, file) != sizeof b) return 0;
  }
  return 1;
}
