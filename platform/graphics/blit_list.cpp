// Blit lists: the display's batched copies between slots. Every rectangle
// handed in is clipped to both surfaces, so a list from a script or a file
// never reads or writes past a surface.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/display_device.h"
#include "platform/graphics/screen_fit.h"
#include "platform/graphics/soft_blit.h"
#include "platform/graphics/surface_slots.h"
#include "state/user_settings.h"

namespace {

// Caps a list that lost its end marker.
constexpr int kMaxBlitListEntries = 1 << 16;

HostSurface* SourceSurface(int slot) {
  if (slot == kSlotBackBuffer) SyncBackBufferFromRenderer();
  return GetSlotSurface(slot);
}

// The same without making a waiting copy first: whether to make it or drop
// it is decided once the block to write is known.
HostSurface* SourceSurfaceAsIs(int slot) {
  if (slot == kSlotBackBuffer) SyncBackBufferFromRenderer();
  return SlotSurfaceAsIs(slot);
}

void NoteTarget(int slot) {
  if (slot == kSlotBackBuffer) BeginBackBufferWrite();
}

u32 KeyMask(int bitsPerPixel) {
  return bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFu;
}

// Copies a w x h block from (sx, sy) of src to (dx, dy) of dst; both lie
// inside their surfaces. Pixels equal to the source's colour key are skipped
// when keyed.
void FastBlit(HostSurface* dst, int dx, int dy, HostSurface* src, int sx, int sy, int w, int h, bool keyed) {
  i32 dstPitch = 0, srcPitch = 0;
  u8* dstBase = HostLockSurfaceRect(dst, &dstPitch, Rect{dx, dy, dx + w, dy + h});
  const u8* srcBase = HostLockSurfaceRead(src, &srcPitch);
  if (!dstBase || !srcBase) return;
  const int bpp = src->bitsPerPixel / 8;
  const size_t rowBytes = size_t(w) * bpp;
  // A blit within one surface may overlap itself: read from a copy.
  std::vector<u8> copy;
  if (dst == src) {
    copy.resize(rowBytes * size_t(h));
    for (int y = 0; y < h; ++y)
      memcpy(copy.data() + size_t(y) * rowBytes, srcBase + size_t(sy + y) * srcPitch + size_t(sx) * bpp, rowBytes);
    srcBase = copy.data();
    srcPitch = i32(rowBytes);
    sx = sy = 0;
  }
  const u32 mask = KeyMask(src->bitsPerPixel);
  const u32 key = src->colorKey & mask;
  for (int y = 0; y < h; ++y) {
    u8* d = dstBase + size_t(dy + y) * dstPitch + size_t(dx) * bpp;
    const u8* s = srcBase + size_t(sy + y) * srcPitch + size_t(sx) * bpp;
    if (!keyed) {
      memcpy(d, s, rowBytes);
      continue;
    }
    for (int x = 0; x < w; ++x, d += bpp, s += bpp) {
      u32 v = 0;
      memcpy(&v, s, size_t(bpp));
      if ((v & mask) != key) memcpy(d, s, size_t(bpp));
    }
  }
}

}  // namespace

void BlitSlot(int dst, int src, const Rect& from, const Rect& to) {
  const BlitCommand list[2] = {{dst, src, &from, &to, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(list);
}

void BlitWholeSlot(int dst, int src) {
  constexpr Rect kWhole{0, 0, kGameWidth, kGameHeight};
  BlitSlot(dst, src, kWhole, kWhole);
}

void RunBlitList(const BlitCommand* list) {
  if (!list) return;
  for (int n = 0; n < kMaxBlitListEntries && list[n].dstSlot != kEndOfBlitList; ++n) {
    const BlitCommand& e = list[n];
    if (!e.source || !e.destination) continue;
    HostSurface* dst = SlotSurfaceAsIs(e.dstSlot);
    HostSurface* src = SourceSurfaceAsIs(e.srcSlot);
    if (!dst || !src || dst->bitsPerPixel != src->bitsPerPixel) continue;
    // 64-bit arithmetic: no rectangle from outside can overflow it.
    i64 sl = e.source->left, st = e.source->top, sr = e.source->right, sb = e.source->bottom;
    i64 x = e.destination->left, y = e.destination->top;
    // A target point left of or above the surface starts that far into the source.
    if (x < 0) {
      sl -= x;
      x = 0;
    }
    if (y < 0) {
      st -= y;
      y = 0;
    }
    // A source edge outside the source moves the target point with it.
    if (sl < 0) {
      x -= sl;
      sl = 0;
    }
    if (st < 0) {
      y -= st;
      st = 0;
    }
    // The destination's right/bottom edge past the target pulls the source in.
    i64 overRight = i64(e.destination->right) - dst->width;
    if (overRight > 0) sr -= overRight;
    i64 overBottom = i64(e.destination->bottom) - dst->height;
    if (overBottom > 0) sb -= overBottom;
    // Then whatever still lies outside either surface is cut off.
    if (sr > src->width) sr = src->width;
    if (sb > src->height) sb = src->height;
    i64 w = sr - sl, h = sb - st;
    if (x + w > dst->width) w = dst->width - x;
    if (y + h > dst->height) h = dst->height - y;
    if (w <= 0 || h <= 0) continue;
    const bool keyed = (e.flags & 1) != 0;
    const bool dropped = SettleSlotCopyForBlit(e.dstSlot, e.srcSlot, Rect{i32(x), i32(y), i32(x + w), i32(y + h)},
                                               !keyed && !dst->lost && !src->lost && dst != src);
    NoteTarget(e.dstSlot);
    if (dropped) {
      CopyBlockChanges(dst, i32(x), i32(y), src, i32(sl), i32(st), i32(w), i32(h));
      continue;
    }
    FastBlit(dst, int(x), int(y), src, int(sl), int(st), int(w), int(h), (e.flags & 1) != 0);
  }
}

namespace {

// The last put of PutSlotLayer, which the records of kDamageLayer follow.
struct LayerPut {
  bool valid;
  int dst, src;
  Rect from;
  i32 x, y;
};
LayerPut LastLayerPut{};

Rect Intersect(const Rect& a, const Rect& b) {
  const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  return r.left < r.right && r.top < r.bottom ? r : Rect{0, 0, 0, 0};
}

Rect Unite(const Rect& a, const Rect& b) {
  if (a.left >= a.right) return b;
  if (b.left >= b.right) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The damage test aid's check of a put: the block must now hold the layer.
void CheckLayerPut(const HostSurface* d, const Rect& block, const HostSurface* s, const Rect& from) {
  i32 dPitch = 0, sPitch = 0;
  const u8* dBase = HostLockSurfaceRead(d, &dPitch);
  const u8* sBase = HostLockSurfaceRead(s, &sPitch);
  if (!dBase || !sBase) return;
  const size_t bpp = size_t(s->bitsPerPixel / 8), rowBytes = size_t(block.right - block.left) * bpp;
  for (i32 y = 0; y < block.bottom - block.top; ++y) {
    if (memcmp(dBase + size_t(block.top + y) * size_t(dPitch) + size_t(block.left) * bpp,
               sBase + size_t(from.top + y) * size_t(sPitch) + size_t(from.left) * bpp, rowBytes) == 0)
      continue;
    fprintf(stderr, "keltivane: a layer put differs from its layer in row %d outside every recorded write\n",
            int(block.top + y));
    abort();
  }
}

}  // namespace

void PutSlotLayer(int dst, int src, const Rect& from, i32 x, i32 y) {
  const Rect block{x, y, x + (from.right - from.left), y + (from.bottom - from.top)};
  HostSurface* d = dst >= 0 ? SlotSurfaceAsIs(dst) : nullptr;
  HostSurface* s = src >= 0 ? SlotSurfaceAsIs(src) : nullptr;
  const bool whole = d && s && d != s && !d->lost && !s->lost && d->bitsPerPixel == s->bitsPerPixel &&
                     from.left >= 0 && from.top >= 0 && from.left < from.right && from.top < from.bottom &&
                     from.right <= s->width && from.bottom <= s->height && block.left >= 0 && block.top >= 0 &&
                     block.right <= d->width && block.bottom <= d->height;
  if (!whole) {
    LastLayerPut.valid = false;
    const BlitCommand plain[2] = {{dst, src, &from, &block, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
    RunBlitList(plain);
    return;
  }
  // A copy into slot 1 still waiting is dropped where the layer covers it.
  SettleSlotCopyForBlit(dst, src, block, true);
  const bool same = LastLayerPut.valid && LastLayerPut.dst == dst && LastLayerPut.src == src &&
                    LastLayerPut.x == x && LastLayerPut.y == y && LastLayerPut.from.left == from.left &&
                    LastLayerPut.from.top == from.top && LastLayerPut.from.right == from.right &&
                    LastLayerPut.from.bottom == from.bottom;
  Rect area = block;
  if (same) {
    // The layer's writes, moved to where it is put, and what was drawn over
    // the block since the last put.
    Rect layer = Intersect(HostSurfaceDamage(s, kDamageLayer), from);
    if (layer.left < layer.right)
      layer = Rect{layer.left - from.left + x, layer.top - from.top + y, layer.right - from.left + x,
                   layer.bottom - from.top + y};
    area = Unite(layer, Intersect(HostSurfaceDamage(d, kDamageLayer), block));
  }
  if (area.left < area.right)
    CopyBlockChanges(d, area.left, area.top, s, area.left - x + from.left, area.top - y + from.top,
                     area.right - area.left, area.bottom - area.top);
  HostClearSurfaceDamage(d, kDamageLayer);
  HostClearSurfaceDamage(s, kDamageLayer);
  LastLayerPut = LayerPut{true, dst, src, from, x, y};
  if (HostDamageCheck()) CheckLayerPut(d, block, s, from);
}

void RunSoftBlitList(const BlitCommand* list) {
  if (!list) return;
  for (int n = 0; n < kMaxBlitListEntries && list[n].dstSlot != kEndOfBlitList; ++n) {
    const BlitCommand& e = list[n];
    if (!e.source || !e.destination) continue;
    HostSurface* dst = GetSlotSurface(e.dstSlot);
    HostSurface* src = SourceSurface(e.srcSlot);
    if (!dst || !src) continue;
    i64 sl = e.source->left, st = e.source->top, sr = e.source->right, sb = e.source->bottom;
    i64 dl = e.destination->left, dt = e.destination->top, dr = e.destination->right, db = e.destination->bottom;
    // The destination is used whole: edges outside the target are moved in and
    // the matching source edges by the same amount.
    if (dl < 0) {
      sl -= dl;
      dl = 0;
    }
    if (dt < 0) {
      st -= dt;
      dt = 0;
    }
    if (dr > dst->width) {
      sr -= dr - dst->width;
      dr = dst->width;
    }
    if (db > dst->height) {
      sb -= db - dst->height;
      db = dst->height;
    }
    // The scaler does not clip: a source rectangle outside its surface is cut.
    if (sl < 0) sl = 0;
    if (st < 0) st = 0;
    if (sr > src->width) sr = src->width;
    if (sb > src->height) sb = src->height;
    if (sl >= sr || st >= sb || dl >= dr || dt >= db) continue;
    Rect s{i32(sl), i32(st), i32(sr), i32(sb)};
    Rect d{i32(dl), i32(dt), i32(dr), i32(db)};
    NoteTarget(e.dstSlot);
    SoftBlit(&s, dst, src, &d, nullptr, nullptr, int(GameSettings.UseFilt), (e.flags & 0x2000) ? 1 : 0);
  }
}
