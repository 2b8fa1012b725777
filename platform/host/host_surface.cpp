#include "platform/host/host_surface.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// The game makes a score of full-screen work surfaces at start-up, most of
// which wait for a later scene. Large pixel memory is mapped from the kernel
// as zero pages that cost nothing until first written; small memory comes
// zeroed from the heap. 16 bytes of slack let vector code read a whole
// register at a row's end.
constexpr size_t kMappedBytes = 256 * 1024;
static_assert(alignof(std::max_align_t) >= 16, "vector rows want 16-byte alignment");

size_t PixelBytes(i32 pitch, i32 height) { return size_t(pitch) * size_t(height) + 16; }

// A screen that opens makes its full-size surfaces again and frees them when
// it closes. First writes to fresh kernel pages cost far more than clearing
// memory that is already there, so a few freed mappings are kept for the
// next surface of the same size.
constexpr int kSpareBlocks = 64;
constexpr size_t kSpareBytesLimit = size_t(96) << 20;

struct SpareBlock {
  u8* pixels;
  size_t bytes;
};

std::mutex SpareLock;
SpareBlock Spare[kSpareBlocks];
int SpareCount = 0;
size_t SpareBytes = 0;

u8* TakeSpare(size_t bytes) {
  std::lock_guard<std::mutex> hold(SpareLock);
  for (int i = SpareCount - 1; i >= 0; --i) {
    if (Spare[i].bytes != bytes) continue;
    u8* p = Spare[i].pixels;
    std::memmove(&Spare[i], &Spare[i + 1], sizeof(SpareBlock) * size_t(--SpareCount - i));
    SpareBytes -= bytes;
    return p;
  }
  return nullptr;
}

bool KeepSpare(u8* pixels, size_t bytes) {
  std::lock_guard<std::mutex> hold(SpareLock);
  if (bytes > kSpareBytesLimit) return false;
  // The oldest blocks make way for the newest.
  while (SpareCount > 0 && (SpareCount == kSpareBlocks || SpareBytes + bytes > kSpareBytesLimit)) {
    munmap(Spare[0].pixels, Spare[0].bytes);
    SpareBytes -= Spare[0].bytes;
    std::memmove(&Spare[0], &Spare[1], sizeof(SpareBlock) * size_t(--SpareCount));
  }
  Spare[SpareCount++] = SpareBlock{pixels, bytes};
  SpareBytes += bytes;
  return true;
}

u8* AllocPixels(size_t bytes) {
  if (bytes < kMappedBytes) return static_cast<u8*>(calloc(1, bytes));
  if (u8* p = TakeSpare(bytes)) {
    std::memset(p, 0, bytes);
    return p;
  }
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<u8*>(p);
}

void FreePixels(u8* pixels, size_t bytes) {
  if (!pixels) return;
  if (bytes < kMappedBytes) free(pixels);
  else if (!KeepSpare(pixels, bytes)) munmap(pixels, bytes);
}

bool SizeFits(i32 width, i32 height) { return width > 0 && height > 0 && width <= 16384 && height <= 16384; }

i32 PitchOf(i32 width, i32 bitsPerPixel) { return (width * (bitsPerPixel / 8) + 3) & ~3; }

void MarkAllWritten(HostSurface* s) { HostMarkSurfaceWritten(s, Rect{0, 0, s->width, s->height}); }

}  // namespace

HostSurface* HostCreateSurface(i32 width, i32 height, i32 bitsPerPixel) {
  if (!SizeFits(width, height)) return nullptr;
  if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
  i32 pitch = PitchOf(width, bitsPerPixel);
  auto* s = static_cast<HostSurface*>(calloc(1, sizeof(HostSurface)));
  if (!s) return nullptr;
  s->blockBytes = PixelBytes(pitch, height);
  s->pixels = AllocPixels(s->blockBytes);
  if (!s->pixels) {
    free(s);
    return nullptr;
  }
  s->width = width;
  s->height = height;
  s->pitch = pitch;
  s->bitsPerPixel = bitsPerPixel;
  MarkAllWritten(s);
  s->blank = 1;
  return s;
}

void HostDestroySurface(HostSurface* s) {
  if (!s) return;
  FreePixels(s->pixels, s->blockBytes);
  free(s);
}

void HostPrefaultSurface(const HostSurface* s) {
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it and nothing happens
#endif
  // Only mapped blocks start on a page and hold nothing but the surface.
  if (!s || !s->pixels || s->blockBytes < kMappedBytes) return;
  madvise(s->pixels, s->blockBytes, MADV_POPULATE_WRITE);
}

bool HostReshapeSurface(HostSurface* s, i32 width, i32 height) {
  if (!s || s->lost || !SizeFits(width, height)) return false;
  const i32 pitch = PitchOf(width, s->bitsPerPixel);
  const size_t bytes = PixelBytes(pitch, height);
  if (bytes <= s->blockBytes) {
    memset(s->pixels, 0, bytes);
  } else {
    const size_t roomy = bytes + bytes / 4;
    u8* block = AllocPixels(roomy);
    if (!block) return false;
    FreePixels(s->pixels, s->blockBytes);
    s->pixels = block;
    s->blockBytes = roomy;
  }
  s->width = width;
  s->height = height;
  s->pitch = pitch;
  MarkAllWritten(s);
  s->blank = 1;
  return true;
}

u8* HostLockSurface(HostSurface* s, i32* pitch) {
  if (!s || s->lost) return nullptr;
  MarkAllWritten(s);
  if (pitch) *pitch = s->pitch;
  return s->pixels;
}

u8* HostLockSurfaceRect(HostSurface* s, i32* pitch, const Rect& area) {
  if (!s || s->lost) return nullptr;
  HostMarkSurfaceWritten(s, area);
  if (pitch) *pitch = s->pitch;
  return s->pixels;
}

const u8* HostLockSurfaceRead(const HostSurface* s, i32* pitch) {
  if (!s || s->lost) return nullptr;
  if (pitch) *pitch = s->pitch;
  return s->pixels;
}

void HostUnlockSurface(const HostSurface*) {}

void HostMarkSurfaceDamage(HostSurface* s, int reader, const Rect& area) {
  if (!s || reader < 0 || reader >= kHostDamageReaders) return;
  const Rect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, s->width),
               std::min(area.bottom, s->height)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  s->blank = 0;
  Rect& d = s->damage[reader];
  d = d.left >= d.right ? r
                        : Rect{std::min(d.left, r.left), std::min(d.top, r.top), std::max(d.right, r.right),
                               std::max(d.bottom, r.bottom)};
}

void HostMarkSurfaceWritten(HostSurface* s, const Rect& area) {
  for (int reader = 0; reader < kHostDamageReaders; ++reader) HostMarkSurfaceDamage(s, reader, area);
}

Rect HostSurfaceDamage(const HostSurface* s, int reader) {
  if (!s || reader < 0 || reader >= kHostDamageReaders) return Rect{0, 0, 0, 0};
  return s->damage[reader];
}

void HostClearSurfaceDamage(HostSurface* s, int reader) {
  if (s && reader >= 0 && reader < kHostDamageReaders) s->damage[reader] = Rect{0, 0, 0, 0};
}

namespace {
int DamageCheck = -1;  // -1: not read from the environment yet
}  // namespace

bool HostDamageCheck() {
  if (DamageCheck < 0) {
    const char* v = getenv("KELTIVANE_CHECK_DAMAGE");
    DamageCheck = v && strcmp(v, "1") == 0 ? 1 : 0;
  }
  return DamageCheck == 1;
}

void HostSetDamageCheck(bool on) { DamageCheck = on ? 1 : 0; }

void HostSetSurfaceLost(HostSurface* s, bool lost) {
  if (!s) return;
  s->lost = lost ? 1 : 0;
  if (lost) memset(s->pixels, 0, size_t(s->pitch) * size_t(s->height));
  MarkAllWritten(s);
}

bool HostRestoreSurface(HostSurface* s) {
  if (!s) return false;
  s->lost = 0;
  MarkAllWritten(s);
  return true;
}
