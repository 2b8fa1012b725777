// The slot save file as bytes: an optional thumbnail picture followed by a
// body of kSaveBodyBytes, whose blocks save_blocks.cpp lays out. What reads a
// save without the game (the head the rings compare, the dump, the fuzzers)
// needs no more than this: pure functions over memory.
#pragma once
#include <cstddef>

#include "platform/files/plain_name.h"  // the name fields' check
#include "platform/host/kelt_types.h"
#include "script/vm/zsr_file.h"

// Bytes of a save after its optional thumbnail.
constexpr u32 kSaveBodyBytes = 2051433;
// The chapter title closes the file; the save screen reads it by seeking back.
constexpr u32 kSaveChapterTitleBytes = 68;

// The fields at the body's start, read before any block is: the stamp, the
// script's name (a kSavedScriptNameBytes field) and the position in it.
constexpr u32 kSaveStampAt = 0;
constexpr u32 kSaveScriptNameAt = 4;
constexpr u32 kSaveScriptOffsetAt = kSaveScriptNameAt + kSavedScriptNameBytes;

constexpr u32 kThumbnailWidth = 156;
constexpr u32 kThumbnailHeight = 87;
constexpr u32 kThumbnailPixelBytes = kThumbnailWidth * kThumbnailHeight * 3;  // planes B, G, R
// Header (8) and frame record (24) before the compressed pixels.
constexpr u32 kThumbnailHeadBytes = 32;
// The compressor's worst case: one flag byte per 8 literals, and the end item.
constexpr u32 kThumbnailMaxDataBytes = kThumbnailPixelBytes + kThumbnailPixelBytes / 8 + 8;
constexpr size_t kSaveFileMaxBytes = size_t(kThumbnailHeadBytes) + kThumbnailMaxDataBytes + kSaveBodyBytes;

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

// The head's fields of a body.
u32 SaveBodyStamp(const u8* body);
u32 SaveBodyScriptOffset(const u8* body);
// The saved script name (NUL-terminated within its field after a check).
const char* SaveBodyScriptName(const u8* body);

