// The one compressor of the engine: LZSS over a 4,096-byte ring, flags taken
// least significant bit first, matches of 2 to 17 bytes, a match at position 0
// ends the data. Pictures, masks, ".fil" files and save thumbnails use it.
#pragma once
#include <cstdio>
#include <vector>

#include "platform/host/kelt_types.h"

constexpr u32 kLzssRingBytes = 4096;
constexpr u32 kLzssMaxMatch = 17;
// A stream never decodes to more than this many bytes per byte of input
// (a group of 17 bytes yields at most 8 matches of 17 bytes).
constexpr u32 kLzssMaxExpansion = 8;

// Decodes one stream of srcBytes bytes into dst, which holds dstBytes. Returns
// the number of bytes produced at the end item, or -1 when the stream runs out
// before its end item or would write past dstBytes.
i64 LzssDecode(const u8* src, size_t srcBytes, u8* dst, size_t dstBytes);

// Encodes length bytes and appends the end item. Greedy with the longest
// match at every byte, found through a search tree over the ring; of equally
// long matches the one its walk meets last wins, so the same input always
// gives the same bytes.
void LzssEncode(const u8* src, size_t length, std::vector<u8>* out);

// Encodes into a file at its current position. Returns the number of bytes
// written (at least 3), or 0 when a write failed.
u32 LzssEncodeToFile(const u8* src, size_t length, FILE* file);
