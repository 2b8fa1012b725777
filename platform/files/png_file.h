// Whole PNG files in and out, for the asset tool and tests: any PNG is read
// as 8-bit RGBA or grey; pictures are written as grey, RGB or RGBA.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

// channels: 1 grey, 3 RGB, 4 RGBA. false when the file is missing, damaged,
// or larger than the engine's pictures may be, with the reason in *error
// ("cannot open: <why>", "not a PNG", "too large: W x H > limit", ...).
bool ReadPngFile(const std::string& path, int channels, u32* width, u32* height, std::vector<u8>* pixels,
                 std::string* error = nullptr);
bool WritePngFile(const std::string& path, int channels, u32 width, u32 height, const u8* pixels);
// The PNG bytes of a picture, for fixtures that go into archives.
bool EncodePng(int channels, u32 width, u32 height, const u8* pixels, std::vector<u8>* out);
