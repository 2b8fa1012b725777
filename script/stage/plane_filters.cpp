/*
 * Filters a plane's picture in place, slot by slot: first the base slot, along with a sprite's
 * mask if the sizes match, then the further animation frames without a mask. The strength and kind
 * go into the plane's record unless the call is a reapplication.
 */
#include "script/stage/plane_filters.h"

#include <climits>

#include "platform/graphics/picture_filters.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "script/stage/plane_anim.h"
#include "script/stage/stage_planes.h"

namespace {

u32 RunFilter(u32 kind, int slot, u8* alpha, int strength) {
  return kind == 0 ? ConvolveSlot(slot, alpha, strength) : BlurSlot(slot, alpha, strength);
}

// A sprite's mask may be filtered with its picture only when it covers it exactly.
u8* MaskFor(int plane, int slot) {
  if (plane == 0) return nullptr;
  const MaskBuffer& m = PlaneMasks[plane];
  HostSurface* s = GetSlotSurface(slot);
  return s && m.plane && i64(m.width) == s->width && i64(m.height) == s->height ? m.plane : nullptr;
}

}  // namespace

int ApplyPlaneFilter(int plane, u32 kind, u32 strength, int reapply) {
  if (plane < 0 || plane >= kPlaneCount || kind >= kPlaneFilterKinds || strength > u32(INT_MAX)) return 0;
  StagePlane& p = StagePlanes[plane];
  if (!reapply && p.filterStrength != 0 && p.filterKind != kind) return 0;
  const int base = PlanePictureSlot(plane);
  if (!GetSlotSurface(base)) return 0;
  if (!RunFilter(kind, base, MaskFor(plane, base), int(strength))) return 0;
  if (p.animated)
    for (u32 f = 1; f < PlaneAnimLoadedFrames[plane]; ++f)
      if (!RunFilter(kind, base + int(f), nullptr, int(strength))) return 0;
  if (!reapply) {
    // Strengths add up, so 2 and then 3 record 5; reapplying that 5 must not count it again.
    p.filterStrength += strength;
    p.filterKind = kind;
  }
  // The transformed picture is derived from the one just filtered, so it has to be rebuilt.
  if (p.transformOn) p.transformDirty = 1;
  return 1;
}
