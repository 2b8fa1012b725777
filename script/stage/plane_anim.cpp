#include "script/stage/plane_anim.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 TickPlaneAnimations(int firstPlane, u32 nowMs) { return 0; }
KELT_STANDIN int GetPlaneAnimFrames(int plane, u32 nowMs, PlaneAnimFrameDraw* out, int maxFrames) {
  return 0;
}
KELT_STANDIN const char* GetPlaneAnimName(int plane) { return ""; }
KELT_STANDIN bool IsPlaneAnimationRunning() { return false; }
KELT_STANDIN void ClearPlaneAnimationsRunning() {}
KELT_STANDIN void ShiftPlaneAnimClocks(u32 shiftMs) {}
KELT_STANDIN void ClearPlaneAnims() {}
