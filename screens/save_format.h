// The slot save file as bytes: an optional thumbnail picture followed by the
// body of save_blocks.h. Pure functions over memory, shared by the game, the
// asset tool and the fuzzers.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"
#include "screens/save_blocks.h"

constexpr u32 kThumbnailWidth = 156;
constexpr u32 kThumbnailHeight = 87;
constexpr u32 kThumbnailPixelBytes = kThumbnailWidth * kThumbnailHeight * 3;  // planes B, G, R
// Header (8) and frame record (24) before the compressed pixels.
constexpr u32 kThumbnailHeadBytes = 32;
// The compressor's worst case: one flag byte per 8 literals, and the end item.
constexpr u32 kThumbnailMaxDataBytes = kThumbnailPixelBytes + kThumbnailPixelBytes / 8 + 8;
constexpr size_t kSaveFileMaxBytes = size_t(kThumbnailHeadBytes) + kThumbnailMaxDataBytes + kSaveBodyBytes;

// A whole save file: the thumbnail of thumbnailPlanes (kThumbnailPixelBytes,
// or null for none) and the body of the current game state.
void BuildSaveFile(const u8* thumbnailPlanes, u32 stamp, u32 referenceMs, std::vector<u8>* out);
// Compresses a thumbnail ahead of the save that stores it (the save screen
// does so as it opens, while nobody waits); BuildSaveFile then takes the
// stream made for the same pixels instead of compressing them again.
void PrepareSaveThumbnail(const u8* thumbnailPlanes);

// Finds the body of a file: the thumbnail must be exactly the picture a save
// writes and the file exactly its thumbnail and the body long. Null when
// sound (thumbnailBytes receives the thumbnail's length), else what is wrong.
const char* LocateSaveBody(const u8* file, size_t size, size_t* thumbnailBytes);

// The first fields of a body: what the rings compare without reading the
// whole file.
constexpr u32 kSaveHeadBytes = 25;
struct SaveHead {
  u32 stamp;
  char scriptName[18];  // the 17-byte field and a NUL
  u32 scriptOffset;
};
// From the first headBytes bytes of a file of fileSize bytes; 1 when they
// hold a save's thumbnail (or none) and the body's head.
int ParseSaveHead(const u8* head, size_t headBytes, u64 fileSize, SaveHead* out);
