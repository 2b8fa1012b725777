// The blender's rows in vector code (kernels in alpha_blit_kernel.h), dense
// rows eight pixels at a time where the processor has the wider unit.
#include <cstdint>

#include "platform/graphics/alpha_blit_kernel.h"
#include "platform/host/host_system.h"

using namespace blend_sse2;

namespace {

bool WideAvailable() { return HostCpuHasAvx2(); }

bool WideOn = WideAvailable();

// The wide code reads and writes eight pixels at once where the four-pixel
// code takes four: the same pixels unless the destination overlaps a source
// it is not equal to (a picture blended onto itself a little aside).
bool RowsApart(const BlendRow& row) {
  const auto apart = [&](const u8* p) {
    const uintptr_t a = uintptr_t(row.dst), b = uintptr_t(p), n = uintptr_t(row.width) * 4;
    return p == row.dst || a + n <= b || b + n <= a;
  };
  return apart(row.base) && apart(row.over);
}

}  // namespace

void SetBlendRowsWide(bool on) { WideOn = on && WideAvailable(); }

bool BlendRowsWide() { return WideOn; }

void BlendRow32Sse2(const BlendChannels& c, const BlendRow& row) {
  const Kernel k = MakeKernel(c, row);
  if (k.skipClear && !k.masked && row.alpha == 0) return;
  const Rows r{row.dst, row.base, row.over, row.mask};
  // Rows that skip clear pixels are mostly clear (rain, sparkles): their
  // groups of four go where the mask is set.
  if (k.skipClear && k.masked) return RunSparse(k, r, 0, row.width);
  if (WideOn && row.width >= 8 && RowsApart(row)) return BlendRow32Avx2(c, row);
  Run(k, r, 0, row.width);
}
