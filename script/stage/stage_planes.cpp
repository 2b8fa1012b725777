#include "script/stage/stage_planes.h"

#include <cstdlib>
#include <cstring>

StagePlane StagePlanes[kPlaneCount];
PlaneExtra PlaneExtras[kSpritePlaneCount];
MaskBuffer PlaneMasks[kPlaneCount];
MaskBuffer PlaneTransformMasks[kPlaneCount];
MaskBuffer PlaneExtraMasks[kSpritePlaneCount];
MaskBuffer ChatWindowMask;
Point PlaneScaleCentre;
Point ZoomCentre;
Point ZoomTarget;
u32 PlaneScaleAnchor;
u32 PlaneToneModes[kSpritePlaneCount];

void FreePlaneMask(MaskBuffer* mask) {
  if (!mask) return;
  free(mask->raw);
  *mask = MaskBuffer{};
}

int AllocPlaneMask(MaskBuffer* mask, u32 width, u32 height) {
  // A mask made again at its old size (a sprite turned every frame) keeps its
  // block: cleared, it is what a fresh one would be.
  if (mask && mask->raw && mask->plane == mask->raw && mask->width == width && mask->height == height &&
      width != 0 && height != 0) {
    memset(mask->raw, 0, size_t(width) * height + 8);
    return 1;
  }
  FreePlaneMask(mask);
  if (width == 0 || height == 0) return 0;
  // calloc's blocks are aligned well beyond the 8 bytes masks need.
  mask->raw = static_cast<u8*>(calloc(size_t(width) * height + 8, 1));
  if (!mask->raw) return 0;
  mask->plane = mask->raw;
  mask->width = width;
  mask->height = height;
  return 1;
}

void ResetStagePlanes() {
  for (int p = 0; p < kPlaneCount; ++p) {
    FreePlaneMask(&PlaneMasks[p]);
    FreePlaneMask(&PlaneTransformMasks[p]);
    memset(&StagePlanes[p], 0, sizeof(StagePlane));
    StagePlanes[p].xScale = 1.0;
    StagePlanes[p].yScale = 1.0;
  }
  for (int k = 0; k < kSpritePlaneCount; ++k) {
    FreePlaneMask(&PlaneExtraMasks[k]);
    memset(&PlaneExtras[k], 0, sizeof(PlaneExtra));
    PlaneToneModes[k] = 0;
  }
  PlaneScaleCentre = Point{0, 0};
  ZoomCentre = Point{640, 360};
  ZoomTarget = Point{640, 360};
  PlaneScaleAnchor = 0;
}
