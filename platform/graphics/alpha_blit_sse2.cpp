// The blender's rows in vector code (kernels in alpha_blit_kernel.h).
#include "platform/graphics/alpha_blit_kernel.h"

using namespace blend_sse2;

void BlendRow32Sse2(const BlendChannels& c, const BlendRow& row) {
  const Kernel k = MakeKernel(c, row);
  if (k.skipClear && !k.masked && row.alpha == 0) return;
  const Rows r{row.dst, row.base, row.over, row.mask};
  const int width = row.width;
  int x = 0;
  if (k.skipClear && k.masked) {
    // Sixteen clear mask bytes at once: the open spaces of a sparse picture
    // cost one compare and touch no pixel.
    for (; x + 16 <= width; x += 16) {
      const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.mask + x));
      const u32 clear = u32(_mm_movemask_epi8(_mm_cmpeq_epi8(m, k.zero)));
      if (clear == 0xFFFF) continue;
      for (int g = 0; g < 4; ++g)
        if (((clear >> (4 * g)) & 0xF) != 0xF) Group(k, r, x + 4 * g);
    }
  }
  for (; x + 4 <= width; x += 4) Group(k, r, x);
  Tail(k, r, x, width);
}
