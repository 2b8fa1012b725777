// "pan.dat": which character each stage picture shows and where, by the
// prefix of that character's voice files, so that a voice's pan can follow
// the speaker's picture.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/host/kelt_types.h"

// "pan.dat": a u32 count, then 32-byte entries.
struct PanEntry {
  i32 xOffset;          // the character's horizontal offset in the picture, pixels
  char picture[13];     // stage picture name without extension
  char voicePrefix[15]; // voice-file prefix of the character that picture shows
};
static_assert(sizeof(PanEntry) == 32);
struct PanTableData {
  u32 count;
  std::vector<PanEntry> entries;
};

// Reads the table from bytes: at most as many entries as the bytes hold,
// strings ended inside their fields. 0 for a file too short for its count
// (the whole entries it does hold are kept).
int ParsePanTable(const u8* data, size_t size, PanTableData* table);
