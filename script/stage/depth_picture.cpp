/*
 * Keeps one masked picture in a fixed slot and blends it into the stage at its depth. DepthPicture
 * and DepthPictureMask are filled together, only after both files have loaded and matched in size.
 * DrawDepthPicture then acts just on the call whose k equals the stored depth.
 */
#include "script/stage/depth_picture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/image_routing.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "script/stage/stage_damage.h"
#include "script/stage/stage_planes.h"

DepthPictureBlock DepthPicture;
MaskBuffer DepthPictureMask;

int LoadDepthPicture(const char* nameIn, i32 depth) {
  // A refused request still unloads the current picture. The name needs room for its terminator,
  // so 19 characters is the longest.
  if (!nameIn || strlen(nameIn) >= sizeof DepthPicture.name || depth < -1 || depth > 6) {
    FreeDepthPicture();
    return 0;
  }
  // A load puts back the picture its record names: the name may be that field.
  char name[sizeof DepthPicture.name];
  memcpy(name, nameIn, strlen(nameIn) + 1);
  FreeDepthPicture();
  char file[40], archive[64];
  snprintf(file, sizeof file, "%s.zel", name);
  ResolveSpriteArchive(file, archive, sizeof archive);
  if (!LoadImageToSlot(file, kSlotDepthPicture, 1, archive, 0)) {
    ReleaseSlot(kSlotDepthPicture);
    return 0;
  }
  HostSurface* s = GetSlotSurface(kSlotDepthPicture);
  snprintf(file, sizeof file, "%s.msk", name);
  // The mask stays local until the checks pass, so a failure has only this one buffer to free,
  // possibly null.
  MaskBuffer m{};
  // The mask is read over the whole picture: it must be the picture's size.
  if (!s || s->width < 1280 || s->height < 720 ||
      !LoadMaskBuffer(archive, file, 1, &m.raw, &m.plane, &m.width, &m.height) || i64(m.width) != s->width ||
      i64(m.height) != s->height) {
    free(m.raw);
    ReleaseSlot(kSlotDepthPicture);
    return 0;
  }
  DepthPictureMask = m;
  DepthPicture.depth = depth;
  DepthPicture.on = 1;
  snprintf(DepthPicture.name, sizeof DepthPicture.name, "%s", name);
  return 1;
}

void FreeDepthPicture() {
  ReleaseSlot(kSlotDepthPicture);
  FreePlaneMask(&DepthPictureMask);
  DepthPicture.on = 0;
}

void DrawDepthPicture(int targetSlot, int k) {
  if (!DepthPicture.on || !DepthPictureMask.plane) return;
  // The record itself changes, so a save made after this holds -1.
  if (DepthPicture.depth == 6) DepthPicture.depth = -1;
  if (DepthPicture.depth != k) return;
  ForStageDrawParts(0, 0, 1280, 720, [&](i32 l, i32 t, i32 r, i32 b) {
    BlitSize size{r - l, b - t};
    // Target and picture share the same coordinates, so each part lands in its own place.
    Point o{l, t};
    AlphaBlitBounded(&size, &o, targetSlot, targetSlot, kSlotDepthPicture, &o, &o, 0, DepthPictureMask.plane,
                     size_t(DepthPictureMask.width) * DepthPictureMask.height, kAlphaBlitMask);
  });
}

void ReleaseDepthPicture() { FreeDepthPicture(); }
