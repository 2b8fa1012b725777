/*
 * Fills the global slot table with surfaces of a chosen depth and reads or writes their pixels
 * byte by byte. Make records each slot it fills, and the destructor releases those before putting
 * back the display's depth and format.
 */
#include "test_slots.h"

#include <algorithm>
#include <cstring>

TestSlots::TestSlots(int bitsPerPixel) {
  memcpy(&savedDisplay, &Display, sizeof(Display));
  Display.bitDepth = bitsPerPixel;
  Display.format = MakePixelFormat(bitsPerPixel);
}

TestSlots::~TestSlots() {
  for (int slot : made) Release(slot);
  Display.bitDepth = savedDisplay.bitDepth;
  Display.format = savedDisplay.format;
}

HostSurface* TestSlots::Make(int slot, int width, int height) {
  // The slot's previous surface is destroyed, so pointers from an earlier Make of this slot become
  // invalid.
  Release(slot);
  HostSurface* s = HostCreateSurface(width, height, Display.bitDepth);
  if (slot == kSlotBackBuffer) {
    Display.backBuffer = s;
  } else {
    Display.slots[slot] = s;
    SlotInfos[slot] = SlotInfo{1, u32(width), u32(height)};
  }
  // Listing a slot once is enough, since replacing it has already released the old surface.
  if (std::find(made.begin(), made.end(), slot) == made.end()) made.push_back(slot);
  return s;
}

void TestSlots::Release(int slot) {
  // A reference to the table entry, so that clearing it below empties the slot itself.
  HostSurface*& s = slot == kSlotBackBuffer ? Display.backBuffer : Display.slots[slot];
  HostDestroySurface(s);
  s = nullptr;
  if (slot >= 0) SlotInfos[slot] = SlotInfo{0, 0, 0};
}

u32 GetTestPixel(const HostSurface* s, int x, int y) {
  const u8* p = s->pixels + size_t(y) * s->pitch + size_t(x) * (s->bitsPerPixel / 8);
  u32 v = 0;
  // The lowest byte comes first: 34 12 in a 16-bit surface reads as 0x1234.
  for (int i = 0; i < s->bitsPerPixel / 8; ++i) v |= u32(p[i]) << (8 * i);
  return v;
}

void SetTestPixel(HostSurface* s, int x, int y, u32 v) {
  u8* p = s->pixels + size_t(y) * s->pitch + size_t(x) * (s->bitsPerPixel / 8);
  for (int i = 0; i < s->bitsPerPixel / 8; ++i) p[i] = u8(v >> (8 * i));
}
