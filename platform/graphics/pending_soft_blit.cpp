// Stand-in until the scaler is built; the real SoftBlit replaces it at link time.
#include "platform/graphics/soft_blit.h"

__attribute__((weak)) u32 SoftBlit(const Rect*, HostSurface*, HostSurface*, const Rect*, u8*, const u8*, int, int) {
  return 0;
}
