// PNG pictures that stand in for frame 1 of a ".zel" picture: 8-bit RGB only,
// read as blue-green-red rows padded to 4 bytes, bottom row first.
#pragma once
#include "platform/files/arc_archive.h"
#include "platform/host/kelt_types.h"

struct PngImage {
  u32 entrySize;
  FILE* file;          // open only while OpenPngImage runs
  i32 error;           // 0 ok, -1 entry not found, -2 damaged or libpng failure, -3 not 8-bit RGB, -4 out of memory or too large
  u32 width;
  u32 height;
  u32 bitsPerPixel;    // 24
  u32 stride;          // ((width * 24 + 31) / 32) * 4
  u8* pixels;          // stride x height bytes, B G R, the picture's top row last
};

// Opens entryName of archive (null or empty: a loose file) in the current
// folder and reads its header, and unless headerOnly its pixels.
void OpenPngImage(const char* archive, PngImage* image, const char* entryName, int headerOnly);
// The same over an entry that is already open; the stream stays open.
void ReadPngStream(ArcStream* stream, PngImage* image, int headerOnly);
// Frees the pixels and closes the file.
void ClosePngImage(PngImage* image);
// As ClosePngImage, then deletes an image made with new.
void FreePngImage(PngImage* image);
// Writes the planes B, G, R (width x height bytes each, top row first);
// 0 when planesBytes cannot hold them or the image has no pixels.
int CopyPngToPlanes(const PngImage* image, u8* planes, size_t planesBytes);
