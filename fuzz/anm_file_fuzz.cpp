// The ".anm" animation file: decoded into a plane's block, then every
// sequence started and ticked over its whole length, and the frames it
// shows listed, as the stage does each frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "script/stage/plane_anim.h"
#include "script/stage/stage_planes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PlaneAnimBlock decoded;
  if (!DecodeAnm(data, size, &decoded)) return 0;
  for (const AnimSequenceState& st : decoded.states)
    if (st.frameCount > u32(kAnimEntries)) std::abort();
  PlaneAnims[0] = decoded;
  StagePlanes[0].present = 1;
  StagePlanes[0].animated = 1;
  PlaneAnimLoadedFrames[0] = kAnimMaxFrames;
  for (AnimSequenceState& st : PlaneAnims[0].states) {
    st.active = 1;
    st.running = 1;
    st.stopRequested = 1;  // loops end at their next wrap
    st.startTime = 0;
  }
  PlaneAnimFrameDraw frames[kAnimSequences];
  // A tick moves a sequence one entry at most: enough ticks end every one.
  for (u32 step = 0; step <= 2 * kAnimEntries + 2; ++step) {
    const u32 now = step * 997u;
    TickPlaneAnimations(0, now);
    const int n = GetPlaneAnimFrames(0, now, frames, kAnimSequences);
    if (n < 0 || n > kAnimSequences) std::abort();
  }
  return 0;
}
