// Many short blends of one over picture onto one surface in place, through
// alpha bytes the caller makes and for pixels it picks: the weather draws its
// particles this way, only where their masks hold something, from several
// threads at once (each writing rows no other thread writes). Each pixel is
// blended by the blender's own kernels (BlendRowPlain, or blend_sse2 where
// vector is set) with the target's flags.
#pragma once
#include "platform/graphics/alpha_blit_kernel.h"
#include "platform/graphics/alpha_blit_rows.h"
#include "platform/host/host_surface.h"
#include "platform/host/kelt_types.h"

struct AlphaSpanTarget {
  u8* dst;          // the surface blended onto, also the base
  i32 dstPitch;
  i32 dstWidth;
  i32 dstHeight;
  const u8* over;
  i32 overPitch;
  i32 overWidth;
  i32 overHeight;
  int bytesPerPixel;
  bool vector;
  u32 key;
  u32 flags;        // AlphaBlit's flags, the mask and skip-clear bits always set
  BlendChannels channels;
  blend_sse2::Kernel kernel;  // for masked rows with these flags
  HostSurface* surfaces[2];  // the two held locked: destination, over
};

// Checks the two slots as AlphaBlit does (both present and not lost, not the
// same surface, of one depth) and holds them locked. flags: AlphaBlit's
// colour-key and additive bits; the mask and skip-clear bits are added.
// Returns 0 when AlphaBlit would draw nothing.
u32 BeginAlphaSpans(int dstSlot, int overSlot, u32 flags, AlphaSpanTarget* t);
void EndAlphaSpans(AlphaSpanTarget* t);
