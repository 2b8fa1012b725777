// The click-map table (".tbl", 1,437 bytes, little endian): a header word,
// the mask picture's name, the enabling variable of each of the 255 regions
// and the 25x16 focus grid of region ids.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/host/kelt_types.h"

constexpr int kClickMapRegions = 255;
constexpr int kClickMapRows = 25;
constexpr int kClickMapColumns = 16;
constexpr int kClickMapMaskNameBytes = 13;
constexpr u32 kClickMapFileBytes = 1437;

// The parsed ".tbl" file.
struct ClickMapFile {
  u32 header;
  char maskName[kClickMapMaskNameBytes];
  u32 regionVar[kClickMapRegions];
  u8 grid[kClickMapRows][kClickMapColumns];
};
// Reads the file's bytes; 0 when short or the mask name has no NUL.
int ParseClickMapFile(const u8* data, size_t size, ClickMapFile* out);
// The bytes of a ".tbl" file (asset tool and tests).
std::vector<u8> BuildClickMapFile(const ClickMapFile& file);

