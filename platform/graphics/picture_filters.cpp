#include "platform/graphics/picture_filters.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 InvertRect(int slot, Rect* rect) { return 0; }
KELT_STANDIN u32 ColorFilterRect(int slot, Rect* rect, int mode) { return 0; }
KELT_STANDIN u32 DrawTranslucentBox(const Rect* rect, u32 opacity, int slot, u32 r, u32 g, u32 b) {
  return 1;
}
KELT_STANDIN u32 BlurSlot(int slot, u8* alphaPlane, int n) { return 0; }
KELT_STANDIN int CaptureThumbnail() { return 0; }
KELT_STANDIN void FreeThumbnail() {}
