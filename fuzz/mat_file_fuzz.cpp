// The ".mat" step table of timed effects: whatever the bytes, the parser
// takes only a table it can hold, and what it takes writes back to the same
// table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "script/stage/effect_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MatFile mat{};
  if (!ParseMatFile(data, size, &mat)) return 0;
  if (mat.stepCount < 1 || mat.stepCount > u32(kEffectMaxSteps)) std::abort();
  for (u32 i = 0; i < mat.stepCount; ++i)
    if (mat.frame[i] >= u32(kEffectMaxFrames)) std::abort();
  std::vector<u8> again(kMatFileBytes);
  EncodeMatFile(mat, again.data());
  if (std::memcmp(again.data(), data, kMatFileBytes) != 0) std::abort();
  return 0;
}
