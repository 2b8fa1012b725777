// Plain PNG files of 8-bit RGB pixels: frame capture writes them and the tests
// read reference pictures with them. Pictures inside archives have their own
// reader in the file layer.
#pragma once
#include <vector>

#include "platform/host/kelt_types.h"

// Writes width x height pixels of 3 bytes (red, green, blue), rows top-down
// with the given pitch in bytes. Written to a temporary file and renamed, so a
// reader never sees half a picture. 1/0.
int HostWritePngRgb(const char* path, const u8* rgb, i32 width, i32 height, i32 pitch);

// Reads an 8-bit RGB or RGBA PNG (alpha dropped, grey and palettes expanded)
// into tightly packed red-green-blue rows. 1/0; a damaged file gives 0.
int HostReadPngRgb(const char* path, std::vector<u8>* rgb, i32* width, i32* height);
