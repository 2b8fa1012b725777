// The slot save file written from the game state; its layout and the pure
// functions that find its parts are save_layout.h's.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"
#include "screens/save_blocks.h"
#include "screens/save_layout.h"

// A whole save file: the thumbnail of thumbnailPlanes (kThumbnailPixelBytes,
// or null for none) and the body of the current game state.
void BuildSaveFile(const u8* thumbnailPlanes, u32 stamp, u32 referenceMs, std::vector<u8>* out);
// Compresses a thumbnail ahead of the save that stores it (the save screen
// does so as it opens, while nobody waits); BuildSaveFile then takes the
// stream made for the same pixels instead of compressing them again.
void PrepareSaveThumbnail(const u8* thumbnailPlanes);
