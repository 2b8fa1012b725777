// The chip reader: an open ".zom" or ".zel" file whose frames are decoded
// one at a time straight into texture memory. Frame indexes are 0-based.
#pragma once
#include "platform/files/zel_format.h"

enum ZelType : u32 {
  kZelTypeZomf = 0,     // four planes A, R, G, B
  kZelTypeZelf24 = 1,   // three planes B, G, R
  kZelTypeZelf8 = 2,    // palette indices
};

struct ZelFile {
  u32 entrySize;
  ArcStream stream;        // the open entry (file null when closed)
  i32 error;               // 0 ok, -1 entry not found, -2 out of memory, -3 bad magic or damaged header
  u32 type;                // ZelType
  u32 magic;               // the four magic bytes, little-endian
  u16 frameCount;
  u16 bitsPerPixel;
  ZelFrameRecord* records; // frameCount records
  u64 dataStart;           // entry offset of the first frame's data
};

// Opens entry of archive (null or empty: a loose file) in the current folder
// and reads the header and every record. error tells the outcome.
void OpenZelFile(ZelFile* file, const char* entry, const char* archive);
// Reads the header and records of an entry that is already open; the file
// takes the stream over.
void OpenZelStream(ZelFile* file, ArcStream* stream);
void CloseZelFile(ZelFile* file);
// 0 when index is out of range.
int GetZelFrameSize(const ZelFile* file, u32 index, u32* width, u32* height, u32* greenKey);
// Decodes frame index and writes its pixels to destination (destinationBytes
// long, rows destinationPitch bytes apart) through the four channel masks
// (alpha, red, green, blue). With sourceRect, its right and bottom are first
// clipped to the frame (and written back) and that part is written from the
// destination's first row and column. A "ZOMF" frame goes to a 16- or 32-bit
// destination, an 8-bit frame only to an 8-bit one; 24-bit frames are refused.
int DecodeZelFrame(ZelFile* file, u32 index, const u32 channelMasks[4], u8* destination, i32 destinationPitch,
                   size_t destinationBytes, Rect* sourceRect, int destinationBitsPerPixel);
