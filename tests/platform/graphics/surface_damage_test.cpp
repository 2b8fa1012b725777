// The frame keeps slot 1 and slot 0 up to date by comparing only where
// something was written since the last pass, so a drawing path that writes a
// pixel outside what it records would leave a stale picture on screen.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "display_test_env.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/glyph_paint.h"
#include "platform/graphics/soft_blit.h"

namespace {

constexpr int kDst = 20, kSrc = 21, kOther = 22;
constexpr int kW = 96, kH = 64;

// Distinct values everywhere, so any write shows; written through a lock.
void FillPattern(int slot, u32 seed) {
  HostSurface* s = GetSlotSurface(slot);
  i32 pitch = 0;
  u8* px = HostLockSurface(s, &pitch);
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x)
      reinterpret_cast<u32*>(px + y * pitch)[x] = (u32(x * 37 + y * 11 + seed) * 2654435761u) & 0x00FFFFFFu;
}

std::vector<u32> Pixels(int slot) {
  std::vector<u32> out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out.push_back(PixelAt(slot, x, y));
  return out;
}

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

class SurfaceDamageTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    for (int slot : {kDst, kSrc, kOther}) ASSERT_EQ(CreateSlotSurface(slot, kW, kH), 1);
    FillPattern(kSrc, 1);
    FillPattern(kOther, 2);
    GetSlotSurface(kSrc)->colorKey = PixelAt(kSrc, 3, 3);
  }
};

// One blit through the blit list (or the scaling one).
void BlitOnce(int dst, int src, Rect s, Rect d, u32 keyed = 0, bool scaled = false) {
  BlitCommand l[2] = {{dst, src, &s, &d, keyed}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  if (scaled)
    RunSoftBlitList(l);
  else
    RunBlitList(l);
}

TEST_F(SurfaceDamageTest, EveryDrawingPathRecordsWhatItWrites) {
  static std::vector<u8> mask(size_t(kW) * kH);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = u8(i * 7);
  const struct {
    const char* name;
    void (*draw)();
  } paths[] = {
      {"blit list", [] {
         BlitOnce(kDst, kSrc, Rect{4, 4, 40, 30}, Rect{50, 20, 86, 46});
       }},
      {"keyed blit list clipped at the edge", [] {
         BlitOnce(kDst, kSrc, Rect{0, 0, 50, 50}, Rect{70, 40, 120, 90}, 1);
       }},
      {"blit list within one slot", [] {
         BlitOnce(kDst, kDst, Rect{0, 0, 30, 30}, Rect{10, 12, 40, 42});
       }},
      {"scaled blit list", [] {
         BlitOnce(kDst, kSrc, Rect{0, 0, 20, 20}, Rect{30, 5, 71, 33}, 0, true);
       }},
      {"alpha blend", [] {
         const BlitSize size{30, 20};
         const Point over{5, 5}, at{40, 30};
         AlphaBlit(&size, &over, kDst, kDst, kSrc, &at, &at, 128, nullptr, 0);
       }},
      {"masked blend from another base", [] {
         const BlitSize size{60, 50};
         const Point over{0, 0}, at{50, 30}, base{0, 0};
         AlphaBlit(&size, &over, kDst, kOther, kSrc, &at, &base, 0, mask.data(), kAlphaBlitMask);
       }},
      {"additive keyed blend", [] {
         const BlitSize size{20, 20};
         const Point over{0, 0}, at{-5, -7};
         AlphaBlit(&size, &over, kDst, kDst, kSrc, &at, &at, 200, nullptr, kAlphaBlitAdditive | kAlphaBlitColorKey);
       }},
      {"blend into its own over picture", [] {
         const BlitSize size{20, 20};
         const Point over{10, 10}, at{10, 10}, base{60, 30};
         AlphaBlit(&size, &over, kDst, kOther, kDst, &at, &base, 90, nullptr, 0);
       }},
      {"black rectangle", [] {
         const Rect r{-3, 50, 20, 70};
         FillSlotRectBlack(kDst, &r);
       }},
      {"gradient", [] {
         const Rect r{60, -4, 200, 9};
         GradientFillRect(0x00102030, &r, kDst, 0x00F0E0D0);
       }},
      {"scaled blit", [] {
         const Rect d{13, 17, 47, 39}, s{0, 0, 96, 64};
         SoftBlitSlots(kDst, kSrc, &d, &s, nullptr, nullptr, 1);
       }},
      {"scaled blit past the edge", [] {
         const Rect d{80, 50, 130, 90}, s{0, 0, 30, 30};
         SoftBlitSlots(kDst, kSrc, &d, &s, nullptr, nullptr, 0);
       }},
      {"turned blit", [] {
         const Rect d{20, 10, 70, 50};
         RotateSlotImage(&d, kDst, kSrc, nullptr, nullptr, 1, 0.7, 33.0, 25, 20, 48, 32);
       }},
      {"copy of changes", [] {
         const Rect r{0, 0, kW, kH};
         Rect changed;
         CopySlotChanges(kDst, kOther, &r, &changed);
       }},
      {"planes at a place", [] {
         static std::vector<u8> planes(size_t(10) * 8 * 3, 0x5A);
         UploadPlanesAt(planes.data(), kDst, 10, 8, 90, 60, 0, 0);
       }},
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.name);
    FillPattern(kDst, 3);
    HostSurface* d = GetSlotSurface(kDst);
    for (int r = 0; r < kHostDamageReaders; ++r) HostClearSurfaceDamage(d, r);
    const std::vector<u32> before = Pixels(kDst);
    p.draw();
    const std::vector<u32> after = Pixels(kDst);
    int changed = 0, unseen = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (before[size_t(y) * kW + x] == after[size_t(y) * kW + x]) continue;
        ++changed;
        for (int r = 0; r < kHostDamageReaders; ++r)
          if (!Inside(HostSurfaceDamage(d, r), x, y) && unseen++ < 3)
            ADD_FAILURE() << "pixel " << x << "," << y << " changed unrecorded for reader " << r;
      }
    EXPECT_GT(changed, 0) << "the case draws nothing";
    // Drawn into a new surface, the path must not leave it counted blank
    // with a pixel set: the frame's copies skip comparing blank pairs.
    ReleaseSlot(kDst);
    ASSERT_EQ(CreateSlotSurface(kDst, kW, kH), 1);
    ASSERT_TRUE(GetSlotSurface(kDst)->blank);
    p.draw();
    if (GetSlotSurface(kDst)->blank) {
      EXPECT_EQ(Pixels(kDst), std::vector<u32>(size_t(kW) * kH, 0u)) << "written but still counted blank";
    }
  }
}

// A kept pair is brought up to date from both sides' records: what was
// drawn into the source and what was drawn over the copy, and nothing else.
TEST_F(SurfaceDamageTest, SyncBringsThePairUpToDateFromBothRecords) {
  const Rect all{0, 0, kW, kH};
  Rect changed;
  ASSERT_EQ(SyncSlotChanges(kDst, kSrc, kDamagePresent, 1, &all, &changed), 1);
  EXPECT_EQ(Pixels(kDst), Pixels(kSrc));
  const Rect into{60, 40, 70, 48};
  FillSlotRectBlack(kSrc, &into);
  const BlitSize size{8, 6};
  const Point over{0, 0}, at{3, 5};
  AlphaBlit(&size, &over, kDst, kDst, kOther, &at, &at, 100, nullptr, 0);
  ASSERT_EQ(SyncSlotChanges(kDst, kSrc, kDamagePresent, 0, &all, &changed), 1);
  EXPECT_EQ(Pixels(kDst), Pixels(kSrc));
  EXPECT_TRUE(changed.left == 3 && changed.top == 5 && changed.right == 70 && changed.bottom == 48)
      << changed.left << "," << changed.top << "," << changed.right << "," << changed.bottom;
  // Nothing written since: nothing to do. The other reader's records were
  // left alone, so it still sees both writes.
  ASSERT_EQ(SyncSlotChanges(kDst, kSrc, kDamagePresent, 0, &all, &changed), 1);
  EXPECT_EQ(changed.right, 0);
  const Rect other = HostSurfaceDamage(GetSlotSurface(kSrc), kDamageScreenImage);
  EXPECT_TRUE(Inside(other, 60, 40) && Inside(other, 69, 47));
  // Bad readers and pairs are refused.
  EXPECT_EQ(SyncSlotChanges(kDst, kSrc, kHostDamageReaders, 0, &all, &changed), 0);
  EXPECT_EQ(SyncSlotChanges(kDst, kDst, kDamagePresent, 0, &all, &changed), 0);
  const Rect wide{0, 0, kW + 1, kH};
  EXPECT_EQ(SyncSlotChanges(kDst, kSrc, kDamagePresent, 0, &wide, &changed), 0);
}

// The test aid that every end-to-end run has on: a pixel changed without a
// record stops the program instead of leaving a stale picture unnoticed.
TEST_F(SurfaceDamageTest, UnrecordedWriteStopsTheCheckedRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Rect all{0, 0, kW, kH};
  Rect changed;
  ASSERT_EQ(SyncSlotChanges(kDst, kSrc, kDamagePresent, 1, &all, &changed), 1);
  GetSlotSurface(kSrc)->pixels[4 * kW * 10 + 4 * 7] ^= 0xFF;
  EXPECT_DEATH(
      {
        HostSetDamageCheck(true);
        SyncSlotChanges(kDst, kSrc, kDamagePresent, 0, &all, &changed);
      },
      "slot 20 differs from slot 21 in row 10");
}

}  // namespace

namespace {

// A put-off sync must leave every picture as the sync made at once would,
// and the records as true: whatever comes next, a use of either slot, a blit
// that covers the copy (written as changes only) or one that does not.
TEST_F(SurfaceDamageTest, PutOffSyncEndsAsTheSyncAtOnce) {
  const Rect all{0, 0, kW, kH};
  const Rect area{5, 35, 95, 65};
  const struct {
    const char* name;
    void (*next)();
  } nexts[] = {
      {"covering blit", [] {
         BlitOnce(kDst, kOther, Rect{0, 0, 90, 30}, Rect{5, 35, 95, 65});
       }},
      {"blit one row short", [] {
         BlitOnce(kDst, kOther, Rect{0, 0, 90, 30}, Rect{5, 41, 95, 71});
       }},
      {"keyed covering blit", [] {
         GetSlotSurface(kOther)->colorKey = PixelAt(kOther, 0, 0);
         BlitOnce(kDst, kOther, Rect{0, 0, 90, 30}, Rect{5, 35, 95, 65}, 1);
       }},
      {"blit out of the copy", [] {
         BlitOnce(kOther, kDst, Rect{0, 30, 40, 64}, Rect{50, 0, 90, 34});
       }},
      {"blit into the source", [] {
         BlitOnce(kSrc, kOther, Rect{0, 0, 96, 64}, Rect{0, 0, 96, 64});
       }},
      {"blend over the copy", [] {
         const BlitSize size{30, 30};
         const Point over{0, 0}, at{20, 30};
         AlphaBlit(&size, &over, kDst, kDst, kOther, &at, &at, 70, nullptr, 0);
       }},
      {"source freed and made again", [] {
         ReleaseSlot(kSrc);
         CreateSlotSurface(kSrc, kW, kH);
       }},
  };
  for (const auto& n : nexts) {
    SCOPED_TRACE(n.name);
    std::vector<u32> want[2];
    for (int deferred = 0; deferred < 2; ++deferred) {
      FillPattern(kSrc, 1);
      FillPattern(kOther, 2);
      FillPattern(kDst, 3);
      Rect changed;
      ASSERT_EQ(SyncSlotChanges(kDst, kSrc, kDamageScreenImage, 1, &all, &changed), 1);
      // What the pass drew over the copy: the same block as the covering
      // blit below, which then finds it all in place.
      const Rect from{0, 0, 90, 30};
      BlitCommand window[2] = {{kDst, kOther, &from, &area, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
      RunBlitList(window);
      if (deferred) {
        ASSERT_EQ(DeferSlotSync(kDst, kSrc, kDamageScreenImage, 0, &all), 1);
      } else {
        ASSERT_EQ(SyncSlotChanges(kDst, kSrc, kDamageScreenImage, 0, &all, &changed), 1);
      }
      n.next();
      SettleSlotCopy();
      want[deferred] = Pixels(kDst);
      EXPECT_FALSE(PendingSlotCopy.on);
      // The next pass's sync still finds everything that differs.
      ASSERT_EQ(SyncSlotChanges(kDst, kSrc, kDamageScreenImage, 0, &all, &changed), 1);
      EXPECT_TRUE(Pixels(kDst) == Pixels(kSrc)) << deferred;
    }
    EXPECT_TRUE(want[0] == want[1]);
  }
}

// A copy moved over to a new source that equals its old one but in a few
// places (the next capture of a stage where only sprites moved) compares
// those places and what the copy had written itself, and nothing else; more
// places than it keeps compare everything.
TEST_F(SurfaceDamageTest, AMovedSyncComparesOnlyTheMovedPlacesAndTheCopysOwnWrites) {
  const bool check = HostDamageCheck();
  HostSetDamageCheck(false);  // kOther equals kSrc nowhere: the aid would stop at once
  const Rect all{0, 0, kW, kH};
  Rect changed;
  FillPattern(kDst, 3);
  ASSERT_EQ(SyncSlotChanges(kDst, kSrc, kDamageScreenImage, 1, &all, &changed), 1);
  const Rect written{30, 5, 40, 15};
  FillSlotRectBlack(kDst, &written);
  const Rect moved[2] = {{0, 0, 10, 10}, {50, 40, 60, 50}};
  ASSERT_EQ(DeferSlotSyncMoved(kDst, kOther, kDamageScreenImage, &all, moved, 2), 1);
  SettleSlotCopy();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool compared = Inside(moved[0], x, y) || Inside(moved[1], x, y) || Inside(written, x, y);
      ASSERT_EQ(PixelAt(compared ? kOther : kSrc, x, y), PixelAt(kDst, x, y)) << x << "," << y;
    }
  Rect many[kSlotCopyParts];
  for (int i = 0; i < kSlotCopyParts; ++i) many[i] = Rect{i, 0, i + 1, 1};
  ASSERT_EQ(DeferSlotSyncMoved(kDst, kOther, kDamageScreenImage, &all, many, kSlotCopyParts), 1);
  SettleSlotCopy();
  EXPECT_TRUE(Pixels(kDst) == Pixels(kOther));
  HostSetDamageCheck(check);
}

}  // namespace

namespace {

bool LayerInPlace(const Rect& from, i32 x, i32 y) {
  for (int j = from.top; j < from.bottom; ++j)
    for (int i = from.left; i < from.right; ++i)
      if (PixelAt(kDst, x + i - from.left, y + j - from.top) != PixelAt(kSrc, i, j)) return false;
  return true;
}

// The message window goes over slot 1 at one place every pass: a put after a
// put writes only where the layer changed or something was drawn over it
// since, and still leaves the whole layer in place.
TEST_F(SurfaceDamageTest, ALayerPutAgainWritesOnlyWhatChangedSince) {
  const Rect from{0, 0, 60, 30};
  constexpr i32 kX = 20, kY = 20;
  const struct {
    const char* name;
    void (*between)();
    Rect written;  // what the second put writes into kDst
  } cases[] = {
      {"nothing", [] {}, {0, 0, 0, 0}},
      {"the layer written", [] {
         const Rect r{10, 5, 20, 9};
         FillSlotRectBlack(kSrc, &r);
       }, {30, 25, 40, 29}},
      {"drawn over the block", [] { BlitOnce(kDst, kOther, Rect{0, 0, 8, 8}, Rect{70, 40, 78, 48}); }, {70, 40, 78, 48}},
      {"drawn beside the block", [] { BlitOnce(kDst, kOther, Rect{0, 0, 8, 8}, Rect{0, 0, 8, 8}); }, {0, 0, 0, 0}},
      {"a put-off copy the layer covers", [] {
         const Rect r{20, 20, 80, 50};
         ASSERT_EQ(DeferSlotSync(kDst, kOther, kDamageScreenImage, 1, &r), 1);
       }, {0, 0, 0, 0}},
      {"a put-off copy wider than the layer", [] {
         const Rect r{0, 0, kW, kH};
         ASSERT_EQ(DeferSlotSync(kDst, kOther, kDamageScreenImage, 1, &r), 1);
       }, {0, 0, kW, kH}},
      {"the layer made again", [] {
         ReleaseSlot(kSrc);
         CreateSlotSurface(kSrc, kW, kH);
       }, {20, 20, 80, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillPattern(kSrc, 1);
    FillPattern(kDst, 3);
    PutSlotLayer(kDst, kSrc, from, kX, kY);
    ASSERT_TRUE(LayerInPlace(from, kX, kY));
    c.between();
    // As is: asking for the slot would make a put-off copy at once.
    HostClearSurfaceDamage(SlotSurfaceAsIs(kDst), kDamagePresent);
    PutSlotLayer(kDst, kSrc, from, kX, kY);
    SettleSlotCopy();
    EXPECT_TRUE(LayerInPlace(from, kX, kY));
    const Rect w = HostSurfaceDamage(GetSlotSurface(kDst), kDamagePresent);
    EXPECT_TRUE(w.left == c.written.left && w.top == c.written.top && w.right == c.written.right &&
                w.bottom == c.written.bottom)
        << w.left << "," << w.top << "," << w.right << "," << w.bottom;
  }
  // Put somewhere else, or a part of it, the layer is written whole.
  PutSlotLayer(kDst, kSrc, from, kX + 3, kY - 1);
  EXPECT_TRUE(LayerInPlace(from, kX + 3, kY - 1));
  const Rect part{5, 5, 40, 20};
  PutSlotLayer(kDst, kSrc, part, kX + 3, kY - 1);
  EXPECT_TRUE(LayerInPlace(part, kX + 3, kY - 1));
  // A block past the edge of the slot is cut as a blit list cuts it.
  PutSlotLayer(kDst, kSrc, from, kW - 10, kH - 10);
  EXPECT_EQ(PixelAt(kDst, kW - 1, kH - 1), PixelAt(kSrc, 9, 9));
}

// A layer changed without a record stops the checked run at its next put.
TEST_F(SurfaceDamageTest, UnrecordedLayerWriteStopsTheCheckedRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Rect from{0, 0, 60, 30};
  PutSlotLayer(kDst, kSrc, from, 20, 20);
  GetSlotSurface(kSrc)->pixels[4 * kW * 10 + 4 * 7] ^= 0xFF;
  EXPECT_DEATH(
      {
        HostSetDamageCheck(true);
        PutSlotLayer(kDst, kSrc, from, 20, 20);
      },
      "a layer put differs from its layer in row 30");
}

}  // namespace
