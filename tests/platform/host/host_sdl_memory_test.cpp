// SDL's memory once full-screen blocks are mapped by the host: blocks keep
// their bytes when they grow or shrink, and memory SDL took before the switch
// is still freed where it came from (the sanitizer build checks that).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/host/host_sdl_memory.h"
#include "platform/host/kelt_types.h"

namespace {

bool Holds(const void* p, size_t bytes, u8 seed) {
  const u8* b = static_cast<const u8*>(p);
  for (size_t i = 0; i < bytes; ++i)
    if (b[i] != u8(i * 7 + seed)) return false;
  return true;
}

void Fill(void* p, size_t bytes, u8 seed) {
  u8* b = static_cast<u8*>(p);
  for (size_t i = 0; i < bytes; ++i) b[i] = u8(i * 7 + seed);
}

TEST(HostSdlMemory, BlocksKeepTheirBytesAcrossSizes) {
  void* before = SDL_malloc(5 << 20);
  ASSERT_NE(before, nullptr);
  HostUseSdlLargeBlocks();
  const struct {
    size_t from, to;
  } cases[] = {
      {100, 200},                // small stays with the C library
      {100, 6 << 20},            // small grows large
      {3 << 20, 9 << 20},        // large grows
      {9 << 20, 3 << 20},        // large shrinks: kept in place
      {3 << 20, 64},             // large shrinks to small
      {(2 << 20) + 1, 4 << 20},  // just over the threshold, rounded to whole large pages
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    void* p = SDL_malloc(c.from);
    ASSERT_NE(p, nullptr);
    Fill(p, c.from, 3);
    void* q = SDL_realloc(p, c.to);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(Holds(q, std::min(c.from, c.to), 3));
    Fill(q, c.to, 5);
    EXPECT_TRUE(Holds(q, c.to, 5));
    SDL_free(q);
  }
  // Zeroed memory comes zeroed, whichever way it is had.
  for (size_t n : {size_t(64), size_t(4) << 20}) {
    auto* z = static_cast<u8*>(SDL_calloc(n, 1));
    ASSERT_NE(z, nullptr);
    for (size_t i = 0; i < n; i += 997) ASSERT_EQ(z[i], 0) << n << " at " << i;
    SDL_free(z);
  }
  SDL_free(before);
  SDL_free(nullptr);
}

}  // namespace
