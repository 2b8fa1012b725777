// Direction repeat: a held direction acts on its first frame, then from half
// a second on every frame.
#include "platform/input/cursor.h"
#include "platform/host/host_clock.h"
#include "screens/input_routing.h"

KeyHoldEntry KeyHoldTable[kKeyHoldEntries];

namespace {
constexpr u32 kRepeatDelayMs = 500;
// Entries 0-3 the keyboard directions (bits 0-3), 4-11 these controller bits.
constexpr int kPadBits[8] = {0, 1, 2, 3, 8, 9, 12, 13};

void Track(KeyHoldEntry* e, u32 pressed, u32 released, u32 bit, u32 now) {
  if (pressed & bit) *e = {1, now};
  else if (released & bit) *e = {0, 0};
}
}  // namespace

void UpdateKeyHold(const InputRecord* keyboard, const InputRecord* pad, u32 now) {
  for (int i = 0; i < 4; ++i) Track(&KeyHoldTable[i], keyboard->pressed, keyboard->released, 1u << i, now);
  for (int i = 0; i < 8; ++i) Track(&KeyHoldTable[4 + i], pad->pressed, pad->released, PadBit(kPadBits[i]), now);
}

void ExpireKeyHold(u32 now) {
  for (KeyHoldEntry& e : KeyHoldTable)
    if (e.held && TimeSince(now, e.time) > kRepeatDelayMs) e = {0, 0};
}

u32 RepeatedDirections(const InputRecord* keyboard, const InputRecord* pad) {
  if (MouseActive) return 0;
  u32 dirs = 0;
  for (int i = 0; i < 4; ++i) {
    if ((keyboard->held & (1u << i)) && !KeyHoldTable[i].held) dirs |= 1u << i;
    if ((pad->held & PadBit(i)) && !KeyHoldTable[4 + i].held) dirs |= 1u << i;
  }
  return dirs;
}
