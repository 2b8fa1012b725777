// Making ".zel", ".zom", ".msk" and ".fil" files, for the asset tool and test
// fixtures.
#pragma once
#include <string>
#include <vector>

#include "platform/files/zel_format.h"

struct ZelWriteFrame {
  u32 width;
  u32 height;
  i32 x;                   // placement on the base picture
  i32 y;
  u32 greenKey;            // non-zero: pure green is transparent as an overlay
  std::vector<u8> planes;  // decoded planes: 1 (8-bit), 3 (B, G, R) or 4 (A, R, G, B) of width x height
  std::vector<u8> palette; // 8-bit files: 1,024 bytes (B, G, R, unused per entry)
};

// Builds a file of the given magic ("ZELF" or "ZOMF") and depth (8 or 24 for
// "ZELF"; "ZOMF" frames hold four planes). Fails when a frame's planes or
// palette have the wrong size.
bool ZelBuild(const char magic[4], u16 bitsPerPixel, const std::vector<ZelWriteFrame>& frames,
              std::vector<u8>* out, std::string* error);

// A ".fil" file from rows of bits ((width + 7) / 8 bytes a row, leftmost pixel
// in the most significant bit).
bool FilBuild(u32 width, u32 height, const std::vector<u8>& bits, std::vector<u8>* out, std::string* error);

// Planes from interleaved pixels: rgb (3 bytes a pixel) to B, G, R; rgba (4
// bytes) to A, R, G, B.
std::vector<u8> PlanesFromRgb(const u8* rgb, u32 width, u32 height);
std::vector<u8> PlanesFromRgba(const u8* rgba, u32 width, u32 height);
// The reverse: B, G, R planes to rgb; A, R, G, B planes to rgba.
std::vector<u8> RgbFromPlanes(const u8* planes, u32 width, u32 height);
std::vector<u8> RgbaFromArgbPlanes(const u8* planes, u32 width, u32 height);
// A palette of grey levels (entry i is i, i, i), as masks carry.
std::vector<u8> GreyPalette();
