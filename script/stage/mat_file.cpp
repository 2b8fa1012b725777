/*
 * Converts the step table between its little-endian bytes and the struct, word by word. Both
 * directions share one layout: five header words, the frames from byte 20 and the durations from
 * byte 420.
 */
#include "script/stage/mat_file.h"

#include "platform/files/byte_order.h"

int ParseMatFile(const u8* bytes, size_t size, MatFile* out) {
  if (!bytes || size < kMatFileBytes) return 0;
  MatFile m{};
  m.passCount = i32(GetU32(bytes));
  m.flags = GetU32(bytes + 4);
  m.stepCount = GetU32(bytes + 8);
  m.fadeInMode = GetU32(bytes + 12);
  m.endMode = GetU32(bytes + 16);
  for (int i = 0; i < kEffectMaxSteps; ++i) {
    m.frame[i] = GetU32(bytes + 20 + 4 * i);
    m.durationMs[i] = GetU32(bytes + 420 + 4 * i);
  }
  if (m.stepCount < 1 || m.stepCount > u32(kEffectMaxSteps)) return 0;
  // Only steps in use are checked; later entries are copied as they are. A refused table leaves
  // out untouched.
  for (u32 i = 0; i < m.stepCount; ++i)
    if (m.frame[i] >= u32(kEffectMaxFrames)) return 0;
  *out = m;
  return 1;
}

void EncodeMatFile(const MatFile& mat, u8* out) {
  PutU32(out, u32(mat.passCount));
  PutU32(out + 4, mat.flags);
  PutU32(out + 8, mat.stepCount);
  PutU32(out + 12, mat.fadeInMode);
  PutU32(out + 16, mat.endMode);
  for (int i = 0; i < kEffectMaxSteps; ++i) {
    PutU32(out + 20 + 4 * i, mat.frame[i]);
    PutU32(out + 420 + 4 * i, mat.durationMs[i]);
  }
}
