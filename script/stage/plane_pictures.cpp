/*
 * Loads the still or animated picture of a stage plane together with its mask and filter, and
 * swaps two sprite planes. A reload takes the file name from the plane's own record, fills the
 * picture slot and only then loads the mask, because the mask is checked against the picture in
 * that slot. An exchange swaps the records and animation blocks, then runs the same reload for
 * both planes.
 */
#include "script/stage/plane_pictures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "script/stage/plane_anim.h"
#include "script/stage/plane_filters.h"
#include "script/stage/stage_planes.h"

bool CopyPlaneName(char* field, size_t fieldBytes, const char* name) {
  if (!field || !name || fieldBytes == 0 || strlen(name) >= fieldBytes) return false;
  memcpy(field, name, strlen(name) + 1);
  return true;
}

void PlaneArchive(int plane, const char* file, char* archive, size_t archiveBytes) {
  if (plane == 0) {
    const char* a = ResolveImageArchive(file);
    snprintf(archive, archiveBytes, "%s", a ? a : "");
  } else {
    ResolveSpriteArchive(file, archive, archiveBytes);
  }
}

int LoadSpriteMask(int plane, const char* pictureName) {
  if (plane < 1 || plane >= kPlaneCount || !pictureName) return 0;
  // The old mask goes before anything can fail, so each failure below leaves the plane without
  // one.
  FreePlaneMask(&PlaneMasks[plane]);
  char file[40], archive[64];
  // The name and its ending must fit in 40 bytes, so 35 characters pass and 36 fail; a cut name
  // could open another file.
  if (snprintf(file, sizeof file, "%s.msk", pictureName) >= int(sizeof file)) return 0;
  PlaneArchive(plane, file, archive, sizeof archive);
  MaskBuffer m{};
  if (!LoadMaskBuffer(archive, file, 1, &m.raw, &m.plane, &m.width, &m.height)) return 0;
  HostSurface* pic = GetSlotSurface(PlanePictureSlot(plane));
  // The mask is read row by row beside the picture: it must be its size.
  if (!pic || i64(m.width) != pic->width || i64(m.height) != pic->height ||
      !CreateSlotSurface(kSlotSpriteWork.first + plane - 1, i32(m.width), i32(m.height))) {
    free(m.raw);
    return 0;
  }
  // Ownership of m.raw passes to the plane's entry here; a mask rejected above is freed on the
  // spot.
  PlaneMasks[plane] = m;
  return 1;
}

void ReleaseSpriteTransform(int plane) {
  if (plane < 1 || plane >= kPlaneCount) return;
  FreePlaneMask(&PlaneTransformMasks[plane]);
  ReleaseSlot(kSlotSpriteTransform.first + plane - 1);
}

int ReloadPlanePicture(int plane) {
  if (plane < 0 || plane >= kPlaneCount) return 0;
  StagePlane& p = StagePlanes[plane];
  if (p.transformOn) p.transformDirty = 1;
  if (p.animated) {
    if (!LoadPlaneFrames(plane) || (plane > 0 && !LoadSpriteMask(plane, PlaneAnims[plane].name))) return 0;
  } else {
    // A plane with no picture name has nothing to load and counts as a success, so a sprite can be
    // exchanged with an empty plane.
    if (!p.name[0]) return 1;
    char file[40], archive[64];
    snprintf(file, sizeof file, "%s.zel", p.name);
    PlaneArchive(plane, file, archive, sizeof archive);
    if (!LoadImageWithOverlays(PlanePictureSlot(plane), p.overlayBits, archive, file, int(p.toneMode))) return 0;
    if (plane > 0 && !LoadSpriteMask(plane, p.name)) return 0;
  }
  // The frames come back unfiltered, animated or not: the stored filter goes on again.
  return p.filterStrength == 0 || ApplyPlaneFilter(plane, p.filterKind, p.filterStrength, 1);
}

int ExchangePlanes(int a, int b) {
  if (a < 0 || a >= kSpritePlaneCount || b < 0 || b >= kSpritePlaneCount) return 0;
  if (a == b) return 1;
  const int pa = a + 1, pb = b + 1;
  // The pictures still sit in the slots of the planes they came from.
  for (int q : {pa, pb}) {
    FreePlaneMask(&PlaneMasks[q]);
    ReleaseSpriteTransform(q);
    // Runs before the swap, while the animated flag still describes the frames held by plane q.
    if (StagePlanes[q].animated) FreePlaneFrames(q, 1);
  }
  std::swap(StagePlanes[pa], StagePlanes[pb]);
  static PlaneAnimBlock tmp;
  tmp = PlaneAnims[pa];
  PlaneAnims[pa] = PlaneAnims[pb];
  PlaneAnims[pb] = tmp;
  int ok = 1;
  for (int q : {pa, pb}) {
    // A failed plane does not stop the loop, so the other plane still gets its picture.
    if (ReloadPlanePicture(q)) continue;
    // Half-way failures leave nothing freed behind on a plane still drawn.
    FreePlaneMask(&PlaneMasks[q]);
    StagePlanes[q].present = 0;
    ok = 0;
  }
  return ok;
}
