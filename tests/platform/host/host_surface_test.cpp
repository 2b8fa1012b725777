#include "platform/host/host_surface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool AllZero(const HostSurface* s) {
  for (i32 y = 0; y < s->height; ++y)
    for (i32 i = 0; i < s->width * (s->bitsPerPixel / 8); ++i)
      if (s->pixels[size_t(y) * s->pitch + size_t(i)] != 0) return false;
  return true;
}

// A surface made again at another size keeps its memory while that holds
// the new size, grows with room to spare, and always comes back black with
// the pitch of its new width. Bad sizes and lost surfaces are refused.
TEST(HostSurface, ReshapeKeepsMemoryAndComesBackBlack) {
  HostSurface* s = HostCreateSurface(300, 450, 32);
  ASSERT_NE(s, nullptr);
  const struct {
    i32 w, h, bpp;
    bool sameBlock;
  } steps[] = {{200, 300, 32, true}, {301, 450, 32, false}, {320, 460, 32, true}, {7, 3, 32, true}};
  for (const auto& step : steps) {
    memset(s->pixels, 0xA5, size_t(s->pitch) * s->height);
    const u8* before = s->pixels;
    ASSERT_TRUE(HostReshapeSurface(s, step.w, step.h)) << step.w << "x" << step.h;
    EXPECT_EQ(s->width, step.w);
    EXPECT_EQ(s->height, step.h);
    EXPECT_EQ(s->pitch, step.w * 4);
    EXPECT_EQ(s->pixels == before, step.sameBlock) << step.w << "x" << step.h;
    EXPECT_TRUE(AllZero(s)) << step.w << "x" << step.h;
    s->pixels[size_t(s->pitch) * s->height - 1] = 1;  // the last byte is the surface's own
  }
  for (const auto& bad : {std::pair{0, 10}, std::pair{10, -1}, std::pair{16385, 1}})
    EXPECT_FALSE(HostReshapeSurface(s, bad.first, bad.second));
  EXPECT_EQ(s->width, 7);
  HostSetSurfaceLost(s, true);
  EXPECT_FALSE(HostReshapeSurface(s, 8, 8));
  HostDestroySurface(s);
  HostSurface* odd = HostCreateSurface(5, 5, 24);
  ASSERT_NE(odd, nullptr);
  ASSERT_TRUE(HostReshapeSurface(odd, 3, 2));
  EXPECT_EQ(odd->pitch, 12);
  HostDestroySurface(odd);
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

namespace {

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Every reader sees every write, each clears only its own record, a write
// lock reports its block clipped to the surface, a read lock nothing, and
// whatever makes the pixels anew (creation, reshape, loss, restore) counts as
// a write all over.
TEST(HostSurface, DamageRecordsWhatWasWritten) {
  HostSurface* s = HostCreateSurface(64, 32, 32);
  ASSERT_NE(s, nullptr);
  const Rect all{0, 0, 64, 32}, none{0, 0, 0, 0};
  for (int r = 0; r < kHostDamageReaders; ++r) {
    EXPECT_TRUE(SameRect(HostSurfaceDamage(s, r), all)) << r;
    HostClearSurfaceDamage(s, r);
  }
  ASSERT_NE(HostLockSurfaceRead(s, nullptr), nullptr);
  EXPECT_TRUE(SameRect(HostSurfaceDamage(s, 0), none));
  ASSERT_NE(HostLockSurfaceRect(s, nullptr, Rect{60, -5, 90, 3}), nullptr);
  HostMarkSurfaceWritten(s, Rect{2, 10, 4, 12});
  HostMarkSurfaceWritten(s, Rect{5, 5, 5, 9});  // empty: nothing
  for (int r = 0; r < kHostDamageReaders; ++r) EXPECT_TRUE(SameRect(HostSurfaceDamage(s, r), Rect{2, 0, 64, 12}));
  HostClearSurfaceDamage(s, 0);
  EXPECT_TRUE(SameRect(HostSurfaceDamage(s, 0), none));
  EXPECT_TRUE(SameRect(HostSurfaceDamage(s, 1), Rect{2, 0, 64, 12}));
  EXPECT_TRUE(SameRect(HostSurfaceDamage(s, kHostDamageReaders), none));  // no such reader

  const struct {
    const char* name;
    void (*make)(HostSurface*);
  } anew[] = {
      {"plain lock", [](HostSurface* t) { HostLockSurface(t, nullptr); }},
      {"reshape", [](HostSurface* t) { ASSERT_TRUE(HostReshapeSurface(t, 64, 32)); }},
      {"lost", [](HostSurface* t) { HostSetSurfaceLost(t, true); }},
      {"restored", [](HostSurface* t) { HostRestoreSurface(t); }},
  };
  for (const auto& a : anew) {
    HostClearSurfaceDamage(s, 0);
    a.make(s);
    EXPECT_TRUE(SameRect(HostSurfaceDamage(s, 0), all)) << a.name;
  }
  HostSetSurfaceLost(s, true);
  EXPECT_EQ(HostLockSurfaceRect(s, nullptr, all), nullptr);
  EXPECT_EQ(HostLockSurfaceRead(s, nullptr), nullptr);
  HostDestroySurface(s);
}

}  // namespace
