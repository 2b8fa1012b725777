// Held-key guards of the input routing: a held direction acts on its first
// frame, then again once the per-frame tick has cleared its guard (500 ms).
#pragma once
#include "platform/host/kelt_types.h"

struct KeyHoldEntry {
  u32 held;
  u32 time;  // ms clock of the press
};
constexpr int kKeyHoldEntries = 16;
extern KeyHoldEntry KeyHoldTable[kKeyHoldEntries];
