// The ".mat" step table of timed effects: 205 little-endian words.
#include "script/stage/effect_manager.h"

namespace {

u32 Le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
void Put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

}  // namespace

int ParseMatFile(const u8* bytes, size_t size, MatFile* out) {
  if (!bytes || size < kMatFileBytes) return 0;
  MatFile m{};
  m.passCount = i32(Le32(bytes));
  m.flags = Le32(bytes + 4);
  m.stepCount = Le32(bytes + 8);
  m.fadeInMode = Le32(bytes + 12);
  m.endMode = Le32(bytes + 16);
  for (int i = 0; i < kEffectMaxSteps; ++i) {
    m.frame[i] = Le32(bytes + 20 + 4 * i);
    m.durationMs[i] = Le32(bytes + 420 + 4 * i);
  }
  if (m.stepCount < 1 || m.stepCount > u32(kEffectMaxSteps)) return 0;
  for (u32 i = 0; i < m.stepCount; ++i)
    if (m.frame[i] >= u32(kEffectMaxFrames)) return 0;
  *out = m;
  return 1;
}

void EncodeMatFile(const MatFile& mat, u8* out) {
  Put32(out, u32(mat.passCount));
  Put32(out + 4, mat.flags);
  Put32(out + 8, mat.stepCount);
  Put32(out + 12, mat.fadeInMode);
  Put32(out + 16, mat.endMode);
  for (int i = 0; i < kEffectMaxSteps; ++i) {
    Put32(out + 20 + 4 * i, mat.frame[i]);
    Put32(out + 420 + 4 * i, mat.durationMs[i]);
  }
}
