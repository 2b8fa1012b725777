/*
 * Composes a push and its fading trail row by row, so each row is shifted, blended twice and
 * stored back while it is at hand. The work slot carries the trail from one call to the next.
 */
#include <algorithm>
#include <cstring>

#include "platform/graphics/row_workers.h"
#include "script/stage/screen_pushes.h"
#include "script/stage/screen_rows.h"

bool PushTrailScreen(int dst, int work, int a, int b, int shown, bool vertical, i32 offset, u32 trailAlpha,
                     u32 shownAlpha) {
  SlotPixels px[5];
  const int slots[5] = {dst, work, a, b, shown};
  // dst and work are both written while rows are still being read, so neither may double as
  // another picture; a, b and shown may coincide.
  for (int j = 1; j < 5; ++j)
    if (slots[j] == dst || (j > 1 && slots[j] == work)) return false;
  if (!LockSameSize(slots, px)) return false;
  const SlotPixels &d = px[0], &k = px[1], &pa = px[2], &pb = px[3], &ps = px[4];
  const i32 w = d.width, h = d.height;
  offset = std::clamp(offset, 0, vertical ? h : w);
  const size_t bytes = size_t(d.bytes);
  const RowBlend blend(d.bytes);
  ForRowBands(h, [&](i32 first, i32 end) {
    for (i32 y = first; y < end; ++y) {
      u8* out = PixelRow(d, y);
      if (vertical) {
        memcpy(out, y < h - offset ? PixelRow(pb, y + offset) : PixelRow(pa, y - (h - offset)), size_t(w) * bytes);
      } else {
        memcpy(out, PixelRow(pb, y) + size_t(offset) * bytes, size_t(w - offset) * bytes);
        memcpy(out + size_t(w - offset) * bytes, PixelRow(pa, y), size_t(offset) * bytes);
      }
      u8* trail = PixelRow(k, y);
      // The old trail must be blended in before work is overwritten below with the finished row.
      blend(out, out, trail, w, trailAlpha);
      blend(out, out, PixelRow(ps, y), w, shownAlpha);
      memcpy(trail, out, size_t(w) * bytes);
    }
  });
  return true;
}
