// An in-memory entry for the file-reader fuzz targets: the input bytes as an
// open ArcStream.
#pragma once
#include <cstdio>

#include "platform/files/arc_archive.h"

inline bool OpenFuzzStream(const uint8_t* data, size_t size, ArcStream* s) {
  *s = ArcStream{0, nullptr, 0};
  if (size == 0) return false;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return false;
  *s = ArcStream{u32(size), f, 0};
  return true;
}
