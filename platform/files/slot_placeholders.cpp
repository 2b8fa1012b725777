// Stand-ins for the display's slot functions, so that the picture loaders
// link before the display exists. The display's own definitions replace them;
// until then every load into a slot fails cleanly.
#include "platform/graphics/surface_slots.h"

__attribute__((weak)) int CreateSlotSurface(int, int, int) { return 0; }
__attribute__((weak)) int UploadPlanesToSlot(const u8*, int, int, int, int, const char*, const char*, int) {
  return 0;
}
__attribute__((weak)) int UploadPlanesAt(const u8*, int, int, int, int, int, u32, int) { return 0; }
