// Stand-ins until the picture readers are built; the real loaders replace these
// at link time. Until then a loose PNG file (no archive) loads as frame 1,
// without tone modes or overlays, so that the display's reloads can be used.
#include <vector>

#include "platform/files/image_loading.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_png.h"

__attribute__((weak)) int LoadImageToSlot(const char* name, int slot, int frameNumber, const char* archive,
                                          int toneMode) {
  if (!name || (archive && archive[0]) || frameNumber != 1) return 0;
  std::vector<u8> rgb;
  i32 w = 0, h = 0;
  if (!HostReadPngRgb(name, &rgb, &w, &h)) return 0;
  std::vector<u8> planes(size_t(w) * size_t(h) * 3);
  const size_t n = size_t(w) * size_t(h);
  for (size_t i = 0; i < n; ++i) {
    planes[i] = rgb[i * 3 + 2];
    planes[n + i] = rgb[i * 3 + 1];
    planes[n * 2 + i] = rgb[i * 3];
  }
  if (!CreateSlotSurface(slot, w, h)) return 0;
  return UploadPlanesToSlot(planes.data(), slot, w, h, frameNumber, archive, name, toneMode);
}

__attribute__((weak)) int LoadImageWithOverlays(int slot, u32 overlayBits, const char* archive, const char* name,
                                                int toneMode) {
  if (overlayBits != 0) return 0;
  return LoadImageToSlot(name, slot, 1, archive, toneMode);
}
