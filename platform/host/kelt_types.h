// Fixed-width integer names and the few plain records every layer shares.
#pragma once
#include <cstdint>
#include <cstddef>

typedef uint8_t u8;
typedef int8_t i8;
typedef uint16_t u16;
typedef int16_t i16;
typedef uint32_t u32;
typedef int32_t i32;
typedef uint64_t u64;
typedef int64_t i64;

// A rectangle in pixels: right and bottom are exclusive (16 bytes, as stored in save files).
struct Rect {
  i32 left;
  i32 top;
  i32 right;
  i32 bottom;
};
static_assert(sizeof(Rect) == 16);

struct Point {
  i32 x;
  i32 y;
};
static_assert(sizeof(Point) == 8);

// Size of path buffers that records and save files keep (260 bytes, the file format's fixed path field).
constexpr int kPathBytes = 260;
