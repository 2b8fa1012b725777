/*
 * Defines the display's shared state and hands out slot surfaces. GetSlotSurface first settles a
 * waiting copy that reads or writes the slot, then calls SlotSurfaceAsIs, which decodes a deferred
 * picture before returning the surface.
 */
#include "platform/graphics/display_state.h"

#include "platform/graphics/display_device.h"
#include "platform/graphics/surface_slots.h"

DisplayState Display;
DeferredSlotCopy PendingSlotCopy;
SlotInfo SlotInfos[kSlotCount];
SlotSource SlotSources[kSlotCount];

PixelFormat MakePixelFormat(int bitsPerPixel) {
  PixelFormat f{};
  if (bitsPerPixel == 16) {
    // Each mask is repeated in both halves of the word to cover two 16-bit pixels at once: 0xF800
    // becomes 0xF800F800.
    f.maskR = 0xF800u * 0x10001u;
    f.maskG = 0x07E0u * 0x10001u;
    f.maskB = 0x001Fu * 0x10001u;
    f.maxR = 31;
    f.maxG = 63;
    f.maxB = 31;
    f.shiftR = 3;
    f.shiftG = 2;
    f.shiftB = 3;
    f.posR = 11;
    f.posG = 5;
    f.posB = 0;
  } else {
    f.maskR = 0xFF0000u;
    f.maskG = 0x00FF00u;
    f.maskB = 0x0000FFu;
    f.maxR = f.maxG = f.maxB = 8;
    f.posR = 16;
    f.posG = 8;
    f.posB = 0;
  }
  return f;
}

HostSurface* SlotSurfaceAsIs(int slot) {
  if (slot == kSlotBackBuffer) return Display.backBuffer;
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  if (SlotPictureDeferred[slot]) LoadDeferredSlotPicture(slot);
  return Display.slots[slot];
}

HostSurface* GetSlotSurface(int slot) {
  if (PendingSlotCopy.on && (slot == PendingSlotCopy.dst || slot == PendingSlotCopy.src)) SettleSlotCopy();
  return SlotSurfaceAsIs(slot);
}
