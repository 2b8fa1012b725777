#include "screens/save_load_pictures.h"

#include <cstring>
#include <string>
#include <deque>

#include "platform/graphics/surface_slots.h"
#include "platform/host/host_surface.h"
#include "platform/graphics/system_pictures.h"

namespace {

// One frame of a picture (its pixels in the depth it was loaded at) or of a
// mask, under the archive and name it was read from.
struct KeptFrame {
  std::string archive;
  std::string name;
  int frameNumber;
  HostSurface* picture;  // null for a mask
  ZelFrameRecord record;
  MaskBuffer mask;
};

// A deque: a kept mask handed out stays where it is while more are kept.
std::deque<KeptFrame> Kept;

KeptFrame* Find(const char* archive, const char* name, int frameNumber, bool mask) {
  const char* a = archive ? archive : "";
  for (KeptFrame& k : Kept)
    if (k.frameNumber == frameNumber && (k.picture == nullptr) == mask && k.name == name && k.archive == a) return &k;
  return nullptr;
}

void Free(KeptFrame* k) {
  HostDestroySurface(k->picture);
  k->picture = nullptr;
  FreeMaskBuffer(&k->mask);
}

// The rows of one surface into another of the same size and depth.
bool CopyPixels(HostSurface* to, const HostSurface* from) {
  if (!to || !from || to->width != from->width || to->height != from->height ||
      to->bitsPerPixel != from->bitsPerPixel)
    return false;
  i32 toPitch = 0, fromPitch = 0;
  const u8* src = HostLockSurfaceRead(from, &fromPitch);
  u8* dst = src ? HostLockSurface(to, &toPitch) : nullptr;
  if (dst) {
    const size_t row = size_t(from->width) * size_t(from->bitsPerPixel / 8);
    for (i32 y = 0; y < from->height; ++y) std::memcpy(dst + size_t(y) * toPitch, src + size_t(y) * fromPitch, row);
    HostUnlockSurface(to);
  }
  if (src) HostUnlockSurface(from);
  return dst != nullptr;
}

}  // namespace

int LoadKeptFrame(const char* name, const char* archive, int frameNumber, int slot, ZelFrameRecord* record) {
  KeptFrame* k = Find(archive, name, frameNumber, false);
  if (k && CreateSlotSurface(slot, i32(k->record.width), i32(k->record.height)) &&
      CopyPixels(GetSlotSurface(slot), k->picture)) {
    RecordSlotPicture(slot, i32(k->record.width), i32(k->record.height), frameNumber, archive, name, 0);
    *record = k->record;
    return 1;
  }
  // Not kept, or kept at another depth than the display's now.
  u32 bits = 0;
  if (!LoadImageToSlotWithRect(name, slot, frameNumber, record, &bits, archive)) return 0;
  const HostSurface* loaded = GetSlotSurface(slot);
  HostSurface* copy = loaded ? HostCreateSurface(loaded->width, loaded->height, loaded->bitsPerPixel) : nullptr;
  if (!copy || !CopyPixels(copy, loaded)) {
    HostDestroySurface(copy);
    return 1;
  }
  if (!k) {
    Kept.push_back(KeptFrame{archive ? archive : "", name, frameNumber, nullptr, {}, {}});
    k = &Kept.back();
  }
  Free(k);
  k->picture = copy;
  k->record = *record;
  return 1;
}

const MaskBuffer* KeptMask(const char* archive, const char* name, int frameNumber) {
  if (KeptFrame* k = Find(archive, name, frameNumber, true)) return &k->mask;
  MaskBuffer m{};
  if (!LoadMaskBuffer(archive, name, frameNumber, &m.raw, &m.plane, &m.width, &m.height)) return nullptr;
  Kept.push_back(KeptFrame{archive ? archive : "", name, frameNumber, nullptr, {}, m});
  return &Kept.back().mask;
}

void DropKeptPictures() {
  for (KeptFrame& k : Kept) Free(&k);
  Kept.clear();
}
