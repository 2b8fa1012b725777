#include "platform/graphics/surface_slots.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics/display_device.h"
#include "platform/host/sjis.h"

namespace {

// The format a surface's pixels are in: the display's, or for a surface of
// another depth (tests, conversions) the standard layout of that depth.
PixelFormat FormatOf(const HostSurface* s) {
  if (s->bitsPerPixel == Display.bitDepth && Display.format.maskR != 0) return Display.format;
  return MakePixelFormat(s->bitsPerPixel);
}

inline void StorePixel(u8* p, int bytesPerPixel, u32 v) {
  switch (bytesPerPixel) {
    case 4: memcpy(p, &v, 4); break;
    case 3:
      p[0] = u8(v);
      p[1] = u8(v >> 8);
      p[2] = u8(v >> 16);
      break;
    default: {
      u16 h = u16(v);
      memcpy(p, &h, 2);
    }
  }
}

inline u32 LoadPixel(const u8* p, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 4: {
      u32 v;
      memcpy(&v, p, 4);
      return v;
    }
    case 3: return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16);
    default: {
      u16 h;
      memcpy(&h, p, 2);
      return h;
    }
  }
}

void FillRect(HostSurface* s, const Rect& r, u32 pixel) {
  i32 pitch = 0;
  u8* base = HostLockSurfaceRect(s, &pitch, r);
  if (!base) return;
  const int bpp = s->bitsPerPixel / 8;
  for (i32 y = r.top; y < r.bottom; ++y) {
    u8* row = base + size_t(y) * size_t(pitch) + size_t(r.left) * bpp;
    if (bpp == 4) {
      u32* p = reinterpret_cast<u32*>(row);
      for (i32 x = r.left; x < r.right; ++x) *p++ = pixel;
    } else {
      for (i32 x = r.left; x < r.right; ++x, row += bpp) StorePixel(row, bpp, pixel);
    }
  }
  HostUnlockSurface(s);
}

// The display's own 32-bit layout, in which a pixel is its three bytes side
// by side: a picture's planes go in without any per-pixel packing.
bool IsPlainXrgb(const PixelFormat& f, int bytesPerPixel) {
  return bytesPerPixel == 4 && f.posR == 16 && f.posG == 8 && f.posB == 0 && f.shiftR == 0 && f.shiftG == 0 &&
         f.shiftB == 0 && f.maskR == 0xFF0000u && f.maskG == 0x00FF00u && f.maskB == 0x0000FFu;
}

// Blue, green and red planes of a row to XRGB pixels (the fourth byte 0).
void InterleaveXrgbRow(const u8* pb, const u8* pg, const u8* pr, u8* dst, int count) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= count; x += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + x));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pg + x));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pr + x));
    const __m128i gbLo = _mm_unpacklo_epi8(b, g), gbHi = _mm_unpackhi_epi8(b, g);
    const __m128i rLo = _mm_unpacklo_epi8(r, zero), rHi = _mm_unpackhi_epi8(r, zero);
    __m128i* out = reinterpret_cast<__m128i*>(dst + size_t(x) * 4);
    _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(gbLo, rLo));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(gbLo, rLo));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(gbHi, rHi));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(gbHi, rHi));
  }
#endif
  for (; x < count; ++x) {
    const u32 v = (u32(pr[x]) << 16) | (u32(pg[x]) << 8) | u32(pb[x]);
    memcpy(dst + size_t(x) * 4, &v, 4);
  }
}

bool ValidPlanes(const u8* planes, int width, int height) {
  return planes && width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

}  // namespace

u32 ReadSurfacePixel(const HostSurface* s, int x, int y) {
  if (!s || !s->pixels || x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
  return LoadPixel(s->pixels + size_t(y) * size_t(s->pitch) + size_t(x) * (s->bitsPerPixel / 8), s->bitsPerPixel / 8);
}

namespace {
// A slot made or freed again first takes the copy that was waiting for it,
// as it would have had it at once.
void SettleCopyInvolving(int slot) {
  if (PendingSlotCopy.on && (slot == PendingSlotCopy.dst || slot == PendingSlotCopy.src)) SettleSlotCopy();
}
}  // namespace

int CreateSlotSurface(int slot, int width, int height) {
  if (!Display.ready || slot < 0 || slot >= kSlotCount) return 0;
  SettleCopyInvolving(slot);
  HostSurface*& surface = Display.slots[slot];
  const bool sameSize = surface && surface->width == width && surface->height == height;
  if (SlotPictureDeferred[slot]) {
    // Made again at its size, the slot keeps its picture; a new size drops it.
    if (sameSize) LoadDeferredSlotPicture(slot);
    SlotPictureDeferred[slot] = false;
  }
  if (sameSize) return 1;
  HostDestroySurface(surface);
  surface = nullptr;
  // Slot 0 is the present texture: its software picture is what the final
  // pass uploads and draws. It starts black, as every surface here does.
  HostSurface* made = HostCreateSurface(width, height, Display.bitDepth);
  if (!made) return 0;
  made->colorKey = 0;
  surface = made;
  SlotInfos[slot] = SlotInfo{1, u32(width), u32(height)};
  return 1;
}

int ReshapeSlotSurface(int slot, int width, int height) {
  if (!Display.ready || slot < 0 || slot >= kSlotCount) return 0;
  SettleCopyInvolving(slot);
  HostSurface* surface = Display.slots[slot];
  if (surface && surface->width == width && surface->height == height) return 1;
  if (!surface || !HostReshapeSurface(surface, width, height)) return CreateSlotSurface(slot, width, height);
  SlotInfos[slot] = SlotInfo{1, u32(width), u32(height)};
  return 1;
}

void ReleaseSlot(int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  SettleCopyInvolving(slot);
  SlotPictureDeferred[slot] = false;
  if (!Display.slots[slot]) return;
  HostDestroySurface(Display.slots[slot]);
  Display.slots[slot] = nullptr;
  SlotInfos[slot].used = 0;
  SlotSources[slot].file[0] = '\0';
}

int GetSlotSize(int slot, int* width, int* height) {
  HostSurface* s = GetSlotSurface(slot);
  if (!s) return 0;
  if (width) *width = s->width;
  if (height) *height = s->height;
  return 1;
}

void FillSurfaceColor(HostSurface* surface, u32 colorBgr) {
  if (!surface) return;
  if (surface == Display.backBuffer) BeginBackBufferWrite();
  FillRect(surface, Rect{0, 0, surface->width, surface->height}, ColorToPixel(FormatOf(surface), colorBgr));
}

void FillSlotColor(int slot, u32 colorBgr) { FillSurfaceColor(GetSlotSurface(slot), colorBgr); }

void FillSlotRectBlack(int slot, const Rect* rect) {
  HostSurface* s = GetSlotSurface(slot);
  if (!s || !rect) return;
  Rect r{rect->left < 0 ? 0 : rect->left, rect->top < 0 ? 0 : rect->top,
         rect->right > s->width ? s->width : rect->right, rect->bottom > s->height ? s->height : rect->bottom};
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (s == Display.backBuffer) BeginBackBufferWrite();
  FillRect(s, r, 0);
}

namespace {

// Where two rows of n bytes that are known to differ first differ, and one
// past where they last differ; a sprite changing in the middle of the screen
// leaves long equal runs on either side, compared here 16 bytes at a time.
size_t FirstDifference(const u8* a, const u8* b, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF) break;
  }
#endif
  while (a[i] == b[i]) ++i;
  return i;
}

size_t EndOfDifference(const u8* a, const u8* b, size_t n) {
  size_t i = n;
#if defined(__SSE2__)
  for (; i >= 16; i -= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i - 16));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i - 16));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF) break;
  }
#endif
  while (a[i - 1] == b[i - 1]) --i;
  return i;
}

bool CopyablePair(const HostSurface* d, const HostSurface* s, const Rect* rect) {
  if (!d || !s || d == s || !rect || d->bitsPerPixel != s->bitsPerPixel) return false;
  return rect->left >= 0 && rect->top >= 0 && rect->right <= d->width && rect->right <= s->width &&
         rect->bottom <= d->height && rect->bottom <= s->height && rect->left <= rect->right &&
         rect->top <= rect->bottom;
}

// The check of the damage test aid: a reader's copy must now equal its
// source everywhere in rect but inside except (a block just overwritten in
// place of the copy), or a write went unrecorded and the player would see a
// stale picture.
void CheckSynced(int dst, int src, const HostSurface* d, const HostSurface* s, const Rect& rect, const Rect& except) {
  i32 dPitch = 0, sPitch = 0;
  const u8* dBase = HostLockSurfaceRead(d, &dPitch);
  const u8* sBase = HostLockSurfaceRead(s, &sPitch);
  if (!dBase || !sBase) return;
  const size_t bpp = size_t(s->bitsPerPixel / 8);
  for (i32 y = rect.top; y < rect.bottom; ++y) {
    const u8* a = dBase + size_t(y) * size_t(dPitch);
    const u8* b = sBase + size_t(y) * size_t(sPitch);
    const bool cut = y >= except.top && y < except.bottom && except.left < except.right;
    const i32 l = cut ? std::clamp(except.left, rect.left, rect.right) : rect.right;
    const i32 r = cut ? std::clamp(except.right, rect.left, rect.right) : rect.right;
    const size_t at = size_t(rect.left) * bpp, from = size_t(r) * bpp;
    if (memcmp(a + at, b + at, size_t(l - rect.left) * bpp) == 0 &&
        memcmp(a + from, b + from, size_t(rect.right - r) * bpp) == 0)
      continue;
    fprintf(stderr, "keltivane: slot %d differs from slot %d in row %d outside every recorded write\n", dst, src,
            int(y));
    abort();
  }
}

// What the waiting copy needs besides PendingSlotCopy: its reader's rectangle
// for the check of the test aid.
Rect PendingCheckRect{0, 0, 0, 0};

// The area a kept pair can differ in since reader's last sync, inside rect.
Rect SyncArea(const HostSurface* d, const HostSurface* s, int reader, int whole, const Rect& rect) {
  if (whole) return rect;
  const Rect a = HostSurfaceDamage(d, reader), b = HostSurfaceDamage(s, reader);
  const bool hasA = a.left < a.right && a.top < a.bottom, hasB = b.left < b.right && b.top < b.bottom;
  if (!hasA && !hasB) return Rect{0, 0, 0, 0};
  Rect u = hasA ? a : b;
  if (hasA && hasB)
    u = Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
  const Rect area{std::max(u.left, rect.left), std::max(u.top, rect.top), std::min(u.right, rect.right),
                  std::min(u.bottom, rect.bottom)};
  return area.left < area.right && area.top < area.bottom ? area : Rect{0, 0, 0, 0};
}

}  // namespace

Rect CopyBlockChanges(HostSurface* d, i32 dx, i32 dy, const HostSurface* s, i32 sx, i32 sy, i32 w, i32 h) {
  // Two surfaces untouched since they were made black hold the same pixels:
  // at the start the whole screen would be compared only to find that.
  if (d && s && d->blank && s->blank && !d->lost && !s->lost) return Rect{0, 0, 0, 0};
  i32 dPitch = 0, sPitch = 0;
  // What is written is known only at the end: it is reported then.
  u8* dBase = HostLockSurfaceRect(d, &dPitch, Rect{0, 0, 0, 0});
  const u8* sBase = HostLockSurfaceRead(s, &sPitch);
  if (!dBase || !sBase || w <= 0 || h <= 0) return Rect{0, 0, 0, 0};
  const size_t bpp = size_t(s->bitsPerPixel / 8);
  const size_t rowBytes = size_t(w) * bpp;
  Rect box{dx + w, dy + h, dx, dy};
  for (i32 y = 0; y < h; ++y) {
    u8* to = dBase + size_t(dy + y) * size_t(dPitch) + size_t(dx) * bpp;
    const u8* from = sBase + size_t(sy + y) * size_t(sPitch) + size_t(sx) * bpp;
    // Most rows of a still picture are equal: one compare settles them.
    if (memcmp(to, from, rowBytes) == 0) continue;
    const size_t first = FirstDifference(to, from, rowBytes), last = EndOfDifference(to, from, rowBytes);
    memcpy(to + first, from + first, last - first);
    box.left = std::min(box.left, dx + i32(first / bpp));
    box.right = std::max(box.right, dx + i32((last + bpp - 1) / bpp));
    box.top = std::min(box.top, dy + y);
    box.bottom = dy + y + 1;
  }
  HostUnlockSurface(s);
  HostUnlockSurface(d);
  const Rect changed = box.left < box.right ? box : Rect{0, 0, 0, 0};
  HostMarkSurfaceWritten(d, changed);
  return changed;
}

int CopySlotChanges(int dst, int src, const Rect* rect, Rect* changed) {
  HostSurface* d = GetSlotSurface(dst);
  HostSurface* s = GetSlotSurface(src);
  if (!changed || !CopyablePair(d, s, rect)) return 0;
  if (!HostLockSurfaceRead(d, nullptr) || !HostLockSurfaceRead(s, nullptr)) return 0;
  *changed = CopyBlockChanges(d, rect->left, rect->top, s, rect->left, rect->top, rect->right - rect->left,
                              rect->bottom - rect->top);
  return 1;
}

int SyncSlotChanges(int dst, int src, int reader, int whole, const Rect* rect, Rect* changed) {
  HostSurface* d = GetSlotSurface(dst);
  HostSurface* s = GetSlotSurface(src);
  if (!changed || reader < 0 || reader >= kHostDamageReaders || !CopyablePair(d, s, rect)) return 0;
  const Rect area = SyncArea(d, s, reader, whole, *rect);
  *changed = Rect{0, 0, 0, 0};
  if (area.left < area.right && !CopySlotChanges(dst, src, &area, changed)) return 0;
  HostClearSurfaceDamage(d, reader);
  HostClearSurfaceDamage(s, reader);
  if (HostDamageCheck()) CheckSynced(dst, src, d, s, *rect, Rect{0, 0, 0, 0});
  return 1;
}

namespace {
bool Holds(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}
}  // namespace

int WaitingWholeCopySource(int dst, const Rect& rect) {
  const DeferredSlotCopy& c = PendingSlotCopy;
  return c.on && c.dst == dst && c.partCount == 0 && Holds(c.area, rect) ? c.src : -1;
}

int DeferSlotSync(int dst, int src, int reader, int whole, const Rect* rect) {
  // A copy into dst still waiting is dropped when this one compares and
  // copies all it would have written: dst, unread since, goes straight to
  // the new source's pixels, and the new copy's written records say where
  // it then differs from what it held.
  const DeferredSlotCopy& waiting = PendingSlotCopy;
  if (waiting.on && whole && rect && waiting.dst == dst && src != dst && src >= 0 && reader >= 0 &&
      reader < kHostDamageReaders && Holds(*rect, waiting.area) &&
      CopyablePair(SlotSurfaceAsIs(dst), SlotSurfaceAsIs(src), rect))
    PendingSlotCopy.on = false;
  SettleSlotCopy();
  HostSurface* d = GetSlotSurface(dst);
  HostSurface* s = GetSlotSurface(src);
  if (dst < 0 || src < 0 || reader < 0 || reader >= kHostDamageReaders || !CopyablePair(d, s, rect)) return 0;
  const Rect area = SyncArea(d, s, reader, whole, *rect);
  HostClearSurfaceDamage(d, reader);
  HostClearSurfaceDamage(s, reader);
  PendingSlotCopy = DeferredSlotCopy{true, dst, src, reader, area, 0, {}};
  PendingCheckRect = *rect;
  return 1;
}

int DeferSlotSyncMoved(int dst, int src, int reader, const Rect* rect, const Rect* moved, int count) {
  if (!rect || count < 0 || count >= kSlotCopyParts || (count > 0 && !moved))
    return DeferSlotSync(dst, src, reader, 1, rect);
  SettleSlotCopy();
  HostSurface* d = GetSlotSurface(dst);
  HostSurface* s = GetSlotSurface(src);
  if (dst < 0 || src < 0 || reader < 0 || reader >= kHostDamageReaders || !CopyablePair(d, s, rect)) return 0;
  DeferredSlotCopy c{true, dst, src, reader, Rect{0, 0, 0, 0}, 0, {}};
  auto add = [&](const Rect& r) {
    const Rect a{std::max(r.left, rect->left), std::max(r.top, rect->top), std::min(r.right, rect->right),
                 std::min(r.bottom, rect->bottom)};
    if (a.left >= a.right || a.top >= a.bottom) return;
    c.parts[c.partCount++] = a;
    c.area = c.area.left < c.area.right ? Rect{std::min(c.area.left, a.left), std::min(c.area.top, a.top),
                                               std::max(c.area.right, a.right), std::max(c.area.bottom, a.bottom)}
                                        : a;
  };
  // What src wrote since its own last sync is not asked: src as a whole
  // stands for the old source, but for moved.
  add(HostSurfaceDamage(d, reader));
  for (int i = 0; i < count; ++i) add(moved[i]);
  HostClearSurfaceDamage(d, reader);
  HostClearSurfaceDamage(s, reader);
  PendingSlotCopy = c;
  PendingCheckRect = *rect;
  return 1;
}

void SettleSlotCopy() {
  if (!PendingSlotCopy.on) return;
  // Off first: the copy itself asks for both slots.
  const DeferredSlotCopy c = PendingSlotCopy;
  PendingSlotCopy.on = false;
  Rect changed;
  for (int i = 0; i < std::max(c.partCount, 1); ++i) {
    const Rect& r = c.partCount > 0 ? c.parts[i] : c.area;
    if (r.left < r.right && !CopySlotChanges(c.dst, c.src, &r, &changed)) {
      const BlitCommand list[2] = {{c.dst, c.src, &r, &r, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
      RunBlitList(list);
    }
  }
  if (HostDamageCheck())
    CheckSynced(c.dst, c.src, GetSlotSurface(c.dst), GetSlotSurface(c.src), PendingCheckRect, Rect{0, 0, 0, 0});
}

bool SettleSlotCopyForBlit(int dst, int src, const Rect& block, bool opaque) {
  const DeferredSlotCopy c = PendingSlotCopy;
  if (!c.on || (dst != c.dst && dst != c.src && src != c.dst && src != c.src)) return false;
  const bool covers = opaque && dst == c.dst && src != c.dst && src != c.src && block.left <= c.area.left &&
                      block.top <= c.area.top && block.right >= c.area.right && block.bottom >= c.area.bottom;
  if (!covers) {
    SettleSlotCopy();
    return false;
  }
  PendingSlotCopy.on = false;
  if (HostDamageCheck())
    CheckSynced(c.dst, c.src, Display.slots[c.dst], Display.slots[c.src], PendingCheckRect, c.area);
  // The copy's reader must see that dst still differs from src there.
  HostMarkSurfaceDamage(Display.slots[c.dst], c.reader, c.area);
  return true;
}

void ConvertPlanesToSurface(const u8* planes, int width, int height, HostSurface* s, int dstX, int dstY,
                            int greenKey) {
  if (!ValidPlanes(planes, width, height) || !s) return;
  // Only the part of the picture that lies on the surface is written.
  int x0 = dstX < 0 ? -dstX : 0, y0 = dstY < 0 ? -dstY : 0;
  int x1 = width, y1 = height;
  if (dstX + x1 > s->width) x1 = s->width - dstX;
  if (dstY + y1 > s->height) y1 = s->height - dstY;
  if (x0 >= x1 || y0 >= y1) return;
  i32 pitch = 0;
  u8* base = HostLockSurface(s, &pitch);
  if (!base) return;
  const PixelFormat f = FormatOf(s);
  const int bpp = s->bitsPerPixel / 8;
  const size_t plane = size_t(width) * size_t(height);
  const u8* pb = planes;
  const u8* pg = planes + plane;
  const u8* pr = planes + plane * 2;
  const bool straight = !greenKey && IsPlainXrgb(f, bpp);
  for (int y = y0; y < y1; ++y) {
    const size_t src = size_t(y) * size_t(width);
    u8* row = base + size_t(dstY + y) * size_t(pitch) + size_t(dstX + x0) * bpp;
    if (straight) {
      InterleaveXrgbRow(pb + src + x0, pg + src + x0, pr + src + x0, row, x1 - x0);
      continue;
    }
    if (bpp == 4 && !greenKey) {
      // The display's own depth: whole words, which the compiler vectorises;
      // screens load many full-size frames when they open.
      u32* out = reinterpret_cast<u32*>(row);
      for (int x = x0; x < x1; ++x) out[x - x0] = PackPixel(f, pr[src + x], pg[src + x], pb[src + x]);
      continue;
    }
    for (int x = x0; x < x1; ++x, row += bpp) {
      const u32 b = pb[src + x], g = pg[src + x], r = pr[src + x];
      if (greenKey && r == 0 && b == 0 && g == 255) continue;
      StorePixel(row, bpp, PackPixel(f, r, g, b));
    }
  }
  HostUnlockSurface(s);
}

int UploadPlanesToSlot(const u8* planes, int slot, int width, int height, int frameNumber, const char* archive,
                       const char* file, int toneMode) {
  HostSurface* s = GetSlotSurface(slot);
  if (!s || slot < 0 || !ValidPlanes(planes, width, height)) return 0;
  if (!HostLockSurface(s, nullptr)) return 0;
  HostUnlockSurface(s);
  if (s->width < width || s->height < height) return 0;
  ConvertPlanesToSurface(planes, width, height, s, 0, 0, 0);
  RecordSlotPicture(slot, width, height, frameNumber, archive, file, toneMode);
  return 1;
}

void RecordSlotPicture(int slot, int width, int height, int frameNumber, const char* archive, const char* file,
                       int toneMode) {
  HostSurface* s = SlotSurfaceAsIs(slot);
  if (!s) return;
  // A picture's own top-left pixel is its transparent colour in keyed blits.
  s->colorKey = ReadSurfacePixel(s, 0, 0);
  // Copied through locals: a reload hands in this slot's own names.
  char archiveCopy[kPathBytes], fileCopy[kPathBytes];
  SjisCopyBounded(archiveCopy, sizeof archiveCopy, archive ? archive : "");
  SjisCopyBounded(fileCopy, sizeof fileCopy, file ? file : "");
  SlotSource& src = SlotSources[slot];
  src.kind = 0;
  src.frameNumber = u32(frameNumber);
  src.width = u32(width);
  src.height = u32(height);
  src.toneMode = u32(toneMode);
  memcpy(src.archive, archiveCopy, sizeof archiveCopy);
  memcpy(src.file, fileCopy, sizeof fileCopy);
}

int UploadPlanesAt(const u8* planes, int slot, int width, int height, int x, int y, u32 overlayBits, int greenKey) {
  HostSurface* s = GetSlotSurface(slot);
  if (!s || slot < 0 || !ValidPlanes(planes, width, height)) return 0;
  if (!HostLockSurface(s, nullptr)) return 0;
  HostUnlockSurface(s);
  // An overlay placed partly outside its slot is clipped to the slot.
  ConvertPlanesToSurface(planes, width, height, s, x, y, greenKey);
  SlotSources[slot].kind = 1;
  SlotSources[slot].overlayBits = overlayBits;
  return 1;
}

void ReadDisplayPixelFormat(const HostSurface* surface) {
  if (!surface) return;
  Display.format = MakePixelFormat(surface->bitsPerPixel);
}
