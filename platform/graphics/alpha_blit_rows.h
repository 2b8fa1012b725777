// Row kernels of AlphaBlit, shared by its plain and vector code.
#pragma once
#include "platform/graphics/display_state.h"

struct BlendRow {
  u8* dst;
  const u8* base;
  const u8* over;
  const u8* mask;   // null: uniform alpha
  int width;        // pixels
  u32 alpha;        // uniform alpha 0-255 when mask is null
  u32 key;          // over surface's colour key, a pixel value
  u32 flags;        // AlphaBlitFlags
};

// One pixel's channels, single-pixel masks (16-bit masks not doubled).
struct BlendChannels {
  u32 mask[3];
  u32 pos[3];
  u32 max[3];
  u32 keyMask;  // bits compared with the colour key
};

BlendChannels MakeBlendChannels(const PixelFormat& f, int bitsPerPixel);

// Alpha of a mask byte: 0 stays 0, m becomes m + 1.
inline u32 MaskAlpha(u8 m) { return m ? u32(m) + 1 : 0; }

// The blend of one pixel value; every other kernel must give exactly this.
inline u32 BlendPixel(const BlendChannels& c, u32 b, u32 o, u32 a, u32 key, u32 flags) {
  if ((flags & 1) && (o & c.keyMask) == (key & c.keyMask)) return b;
  u32 r = 0;
  for (int i = 0; i < 3; ++i) {
    u32 bc = (b & c.mask[i]) >> c.pos[i];
    u32 oc = (o & c.mask[i]) >> c.pos[i];
    u32 v;
    if (flags & 4) {
      v = bc + ((oc * a) >> 8);
      if (v > c.max[i]) v = c.max[i];
    } else {
      v = (bc * (256 - a) + oc * a) >> 8;
    }
    r |= v << c.pos[i];
  }
  return r;
}

// Plain per-pixel code for any depth; the row's pixels are 2, 3 or 4 bytes.
void BlendRowPlain(const BlendChannels& c, int bytesPerPixel, const BlendRow& row);
// Vector code for 32-bit rows; gives the pixels of BlendRowPlain.
void BlendRow32Sse2(const BlendChannels& c, const BlendRow& row);
// The same eight pixels at a time with the wider vector unit; only where the
// processor has it, and never for a destination overlapping a source it is
// not equal to.
void BlendRow32Avx2(const BlendChannels& c, const BlendRow& row);
// Whether BlendRow32Sse2 hands dense rows to BlendRow32Avx2: on when the
// processor has the unit; tests turn it off to compare the two.
void SetBlendRowsWide(bool on);
bool BlendRowsWide();
