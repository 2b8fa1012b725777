// Helpers of the screen operations that work whole rows in one pass: the
// slot blend of one row, and the locking of pictures that must match.
#pragma once
#include <cstring>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/alpha_blit_rows.h"
#include "platform/graphics/display_state.h"
#include "script/stage/screen_ops.h"

// One blend of a row as the slot blend makes it: alpha 0 keeps the base and
// 256 the picture laid over it, unchanged; anything between mixes.
struct RowBlend {
  BlendChannels channels;
  int bytes;
  bool vector;

  explicit RowBlend(int bytesPerPixel) : bytes(bytesPerPixel) {
    const int depth = bytes * 8;
    channels = MakeBlendChannels(Display.bitDepth == depth ? Display.format : MakePixelFormat(depth), depth);
    vector = depth == 32 && !BlitterPlainCode;
  }

  void operator()(u8* dst, const u8* base, const u8* over, i32 w, u32 alpha) const {
    if (alpha >= 256 || alpha == 0) {
      const u8* from = alpha ? over : base;
      if (from != dst) memcpy(dst, from, size_t(w) * bytes);
      return;
    }
    Run(BlendRow{dst, base, over, nullptr, int(w), alpha, 0, 0});
  }

  // Through a row of an 8-bit plane, as the masked slot blend makes it.
  void Masked(u8* dst, const u8* base, const u8* over, const u8* mask, i32 w) const {
    Run(BlendRow{dst, base, over, mask, int(w), 0, 0, kAlphaBlitMask});
  }

  void Run(const BlendRow& row) const {
    if (vector)
      BlendRow32Sse2(channels, row);
    else
      BlendRowPlain(channels, bytes, row);
  }
};

// Locks every slot; false unless all are there with one size and depth.
template <size_t N>
bool LockSameSize(const int (&slots)[N], SlotPixels (&px)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (!LockSlotPixels(slots[i], &px[i])) return false;
    if (px[i].width != px[0].width || px[i].height != px[0].height || px[i].bytes != px[0].bytes) return false;
  }
  return px[0].width > 0 && px[0].height > 0;
}

inline u8* PixelRow(const SlotPixels& p, i32 y) { return p.px + size_t(y) * p.pitch; }
