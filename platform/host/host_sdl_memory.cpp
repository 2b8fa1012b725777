// SDL's own memory. The software renderer makes full-screen pictures (the
// window's buffer, render targets, textures) and clears each as it makes it:
// on fresh memory that is one page fault for every 4 KB. Blocks of that size
// are mapped here on large-page bounds with a hint that the kernel may back
// them with large pages, which takes a few faults per picture instead. All
// else goes to the C library as before.
#include "platform/host/host_sdl_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/host/host_sdl_internal.h"

namespace {

constexpr size_t kLargePage = size_t(2) << 20;
constexpr int kMaxBlocks = 64;

struct Block {
  void* pixels;
  size_t bytes;  // mapped, a multiple of kLargePage
};

std::mutex BlockLock;
Block Blocks[kMaxBlocks];
int BlockCount = 0;

// The mapped size of one of our blocks, or 0 for memory of the C library.
size_t OwnBlockBytes(void* p) {
  std::lock_guard<std::mutex> hold(BlockLock);
  for (int i = 0; i < BlockCount; ++i)
    if (Blocks[i].pixels == p) return Blocks[i].bytes;
  return 0;
}

// Null when it cannot be had here; the caller then asks the C library.
void* MapBlock(size_t n) {
  if (n > (size_t(1) << 40)) return nullptr;
  const size_t bytes = (n + kLargePage - 1) & ~(kLargePage - 1);
  void* raw = mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // Only the aligned part is kept: the kernel backs large pages only there.
  const uintptr_t start = uintptr_t(raw), aligned = (start + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const size_t tail = kLargePage - (aligned - start);
  if (tail) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, bytes, MADV_HUGEPAGE);
  std::lock_guard<std::mutex> hold(BlockLock);
  if (BlockCount == kMaxBlocks) {
    munmap(p, bytes);
    return nullptr;
  }
  Blocks[BlockCount++] = Block{p, bytes};
  return p;
}

void UnmapBlock(void* p) {
  size_t bytes = 0;
  {
    std::lock_guard<std::mutex> hold(BlockLock);
    for (int i = 0; i < BlockCount; ++i) {
      if (Blocks[i].pixels != p) continue;
      bytes = Blocks[i].bytes;
      Blocks[i] = Blocks[--BlockCount];
      break;
    }
  }
  if (bytes) munmap(p, bytes);
}

void* SdlMalloc(size_t n) {
  if (n >= kLargePage)
    if (void* p = MapBlock(n)) return p;
  return malloc(n);
}

void* SdlCalloc(size_t count, size_t size) {
  size_t n = 0;
  // Fresh mappings are zeroed already.
  if (!__builtin_mul_overflow(count, size, &n) && n >= kLargePage)
    if (void* p = MapBlock(n)) return p;
  return calloc(count, size);
}

void SdlFree(void* p) {
  if (!p) return;
  if (OwnBlockBytes(p)) UnmapBlock(p);
  else free(p);
}

void* SdlRealloc(void* p, size_t n) {
  const size_t had = p ? OwnBlockBytes(p) : 0;
  // A block of the C library stays there, however large it grows.
  if (!had) return realloc(p, n);
  if (n <= had) return p;
  void* grown = SdlMalloc(n);
  if (!grown) return nullptr;
  memcpy(grown, p, had);
  UnmapBlock(p);
  return grown;
}

}  // namespace

void* HostMapLargeBlock(size_t bytes) { return bytes ? MapBlock(bytes) : nullptr; }

void HostUnmapLargeBlock(void* block) {
  if (block) UnmapBlock(block);
}

void HostUseSdlLargeBlocks() {
  // Memory SDL took before keeps going to the C library: SdlFree tells the
  // two apart.
  SDL_SetMemoryFunctions(SdlMalloc, SdlCalloc, SdlRealloc, SdlFree);
}
