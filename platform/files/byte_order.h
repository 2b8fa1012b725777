// The numbers of every file and save record the game reads or writes are
// little-endian, whatever the machine: these read and write them in place.
#pragma once

#include <vector>

#include "platform/host/kelt_types.h"

inline u16 GetU16(const u8* p) { return u16(p[0] | p[1] << 8); }
inline u32 GetU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

inline void PutU16(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline void PutU32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

// v after the last byte of out.
inline void AppendU32(std::vector<u8>* out, u32 v) {
  for (int i = 0; i < 4; ++i) out->push_back(u8(v >> (8 * i)));
}
