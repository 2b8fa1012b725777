// The blender's rows in vector code (kernels in alpha_blit_kernel.h).
#include "platform/graphics/alpha_blit_kernel.h"

using namespace blend_sse2;

void BlendRow32Sse2(const BlendChannels& c, const BlendRow& row) {
  const Kernel k = MakeKernel(c, row);
  if (k.skipClear && !k.masked && row.alpha == 0) return;
  const Rows r{row.dst, row.base, row.over, row.mask};
  if (k.skipClear && k.masked)
    RunSparse(k, r, 0, row.width);
  else
    Run(k, r, 0, row.width);
}
