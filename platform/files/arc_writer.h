// Making and listing ARC archives, for the asset tool and test fixtures (the
// game itself only reads them).
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

struct ArcInputEntry {
  std::string name;       // "NAME.EXT": name up to 12 characters, extension up to 3
  std::vector<u8> data;
};

// Builds an archive: entries grouped by extension (letter case ignored),
// each group's table sorted as the lookup expects. Fails on a name that does
// not fit its field, on two entries with the same key, or past 4 GB.
bool ArcBuild(const std::vector<ArcInputEntry>& entries, std::vector<u8>* out, std::string* error);

struct ArcListedEntry {
  std::string name;       // the key: name, ".", extension (no dot when the group has none)
  u32 size;
  u32 offset;
};
// Lists every entry of an archive held in memory; false when a group or entry
// lies outside it.
bool ArcReadDirectory(const u8* data, size_t size, std::vector<ArcListedEntry>* out, std::string* error);
