// Buffers of planar pictures: allocated with 7 spare bytes and used from the
// first 8-byte aligned address, as every picture and mask buffer is.
#pragma once
#include <cstdlib>

#include "platform/host/kelt_types.h"

// Returns the allocation (free it with free()) and sets *aligned; null when
// memory runs out.
inline u8* AllocAlignedPlanes(size_t bytes, u8** aligned) {
  u8* raw = static_cast<u8*>(malloc(bytes + 7));
  *aligned = raw ? reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(raw) + 7) & ~uintptr_t(7)) : nullptr;
  return raw;
}
