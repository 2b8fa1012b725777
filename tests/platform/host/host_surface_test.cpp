#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/host_surface.h"

namespace {

bool AllZero(const HostSurface* s) {
  const size_t bytes = size_t(s->pitch) * size_t(s->height);
  for (size_t i = 0; i < bytes; ++i)
    if (s->pixels[i] != 0) return false;
  return true;
}

// Freed pixel memory is handed out again for the next surface of its size; a
// new surface must still start black, whatever the last one held.
TEST(HostSurface, NewSurfacesStartBlackAfterReuse) {
  struct Case {
    i32 width, height, bits;
  } cases[] = {{1280, 720, 32}, {1004, 558, 32}, {1280, 720, 24}, {156, 87, 32}, {640, 480, 16}};
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      HostSurface* s = HostCreateSurface(c.width, c.height, c.bits);
      ASSERT_NE(s, nullptr);
      EXPECT_TRUE(AllZero(s)) << c.width << "x" << c.height << "x" << c.bits << " round " << round;
      std::memset(s->pixels, 0x5A, size_t(s->pitch) * size_t(s->height) + 16);
      HostDestroySurface(s);
    }
  }
  // More at once than are kept for reuse, all freed and made again.
  HostSurface* many[40];
  for (HostSurface*& s : many) {
    s = HostCreateSurface(512, 128, 32);
    ASSERT_NE(s, nullptr);
    std::memset(s->pixels, 0x77, size_t(s->pitch) * size_t(s->height));
  }
  for (HostSurface* s : many) HostDestroySurface(s);
  for (HostSurface*& s : many) {
    s = HostCreateSurface(512, 128, 32);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(AllZero(s));
  }
  for (HostSurface* s : many) HostDestroySurface(s);
}

}  // namespace
