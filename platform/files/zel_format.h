// The engine's picture file: ".zel" (magic "ZELF": 8-bit frames with
// palettes or 24-bit frames of three planes) and ".zom" (magic "ZOMF": frames
// of four planes A, R, G, B). A header, one record per frame, then each
// frame's data (a 1,024-byte palette first in 8-bit files) as LZSS streams of
// planes of width x height bytes, rows top-down.
#pragma once
#include <cstdio>

#include "platform/files/arc_archive.h"
#include "platform/host/kelt_types.h"

constexpr u32 kZelHeaderBytes = 8;
constexpr u32 kZelRecordBytes = 24;
constexpr u32 kZelPaletteBytes = 1024;  // 256 entries of blue, green, red, unused
// Bounds a picture may not pass; they keep a lying header from asking for
// gigabytes. 32 M pixels holds any picture the engine shows (the screen is
// 1280x720) many times over.
constexpr u32 kMaxPictureSide = 16384;
constexpr u64 kMaxPicturePixels = u64(1) << 25;

struct ZelHeader {
  char magic[4];      // "ZELF" or "ZOMF"
  u16 frameCount;     // 1 or more
  u16 bitsPerPixel;   // "ZELF": 8 (palette frames) or 24; "ZOMF" frames hold four planes
};
static_assert(sizeof(ZelHeader) == 8);

struct ZelFrameRecord {
  u32 width;      // pixels
  u32 height;     // pixels
  i32 x;          // placement on the base picture or the screen
  i32 y;
  u32 greenKey;   // non-zero: pure green is transparent when laid over another picture
  u32 dataSize;   // bytes of LZSS data of the frame
};
static_assert(sizeof(ZelFrameRecord) == 24);
static_assert(offsetof(ZelFrameRecord, greenKey) == 16);

// Reads the 8-byte header of an open entry; 0 when it is short.
int ZelReadHeader(ArcStream* stream, ZelHeader* header);
// Reads the record of frame index (0-based) and finds its data. hasPalettes
// says whether each frame's data starts with a palette. Refuses a record
// whose size is zero or beyond the bounds above, whose data lies outside the
// entry, or whose data is too short to decode to its planes.
int ZelReadFrameRecord(ArcStream* stream, const ZelHeader& header, u32 index, int hasPalettes, u32 planes,
                       ZelFrameRecord* record, u64* dataOffset);
// Reads and checks every record as above; firstDataOffset is where frame 0's
// data (or palette) starts.
int ZelReadRecords(ArcStream* stream, const ZelHeader& header, int hasPalettes, u32 planes,
                   ZelFrameRecord* records, u64* firstDataOffset);
// Reads dataSize bytes at dataOffset and decodes them into dst; the stream
// must decode to exactly expectedBytes.
int ZelDecodeData(ArcStream* stream, u64 dataOffset, u32 dataSize, u8* dst, size_t expectedBytes);

// Writes the header and the records at offset 0, field by field (little-endian).
int WriteZelHeader(FILE* file, const ZelHeader& header, const ZelFrameRecord* records);
