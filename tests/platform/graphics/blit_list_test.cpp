/*
 * Runs blit lists and the copy of changes on real slots and checks where each pixel ended up. The
 * fixture fills the source with pixels that encode their own coordinates and the target with one
 * marker value, so reading the target back shows both what was written and where it came from.
 * Lists are arrays of BlitCommand closed by a kEndOfBlitList entry. Tests that run several cases
 * in one target refill it with the marker before each.
 */
#include <climits>
#include <vector>

#include "display_test_env.h"
#include "state/user_settings.h"

namespace {

constexpr int kSrc = 10, kDst = 11;
// The source is wider but less high than the target, so a copy of the whole picture is cut to 80 x
// 50: by the target across and by the source down.
constexpr int kSrcW = 100, kSrcH = 50, kDstW = 80, kDstH = 60;
// Can't be mistaken for a source pixel: its red is 0xAB, and SourceValue's red is 0x80 for the
// sizes used here.
constexpr u32 kUntouched = 0x00ABCDEF;

// Every source pixel tells where it came from.
u32 SourceValue(int x, int y) { return 0x00800000u | u32(x) | (u32(y) << 8); }

// Written through a lock, as every drawer writes: a surface written behind
// its back still counts as the blank one it was made as.
void FillSourcePattern(int slot) {
  HostSurface* s = GetSlotSurface(slot);
  u8* px = HostLockSurface(s, nullptr);
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) reinterpret_cast<u32*>(px + y * s->pitch)[x] = SourceValue(x, y);
}

void FillWith(int slot, u32 pixel) {
  HostSurface* s = GetSlotSurface(slot);
  u8* px = HostLockSurface(s, nullptr);
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) reinterpret_cast<u32*>(px + y * s->pitch)[x] = pixel;
}

struct ClipCase {
  const char* name;
  // Right and bottom are one past the last pixel.
  Rect source, destination;
  // What should change: the block at (x, y) of w x h copied from (sx, sy).
  int x, y, w, h, sx, sy;
};

class BlitListTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // The surfaces have to exist before the fills, which use the slot's surface without checking
    // it.
    ASSERT_EQ(CreateSlotSurface(kSrc, kSrcW, kSrcH), 1);
    ASSERT_EQ(CreateSlotSurface(kDst, kDstW, kDstH), 1);
    FillSourcePattern(kSrc);
    FillWith(kDst, kUntouched);
  }
  // Checks the whole surface, so a stray write outside the block fails as well. A block of width
  // or height 0 means that nothing may change. Only the first three wrong pixels are reported, to
  // keep a failure readable.
  void ExpectBlock(int slot, const ClipCase& c) {
    HostSurface* d = GetSlotSurface(slot);
    int wrong = 0;
    for (int y = 0; y < d->height; ++y)
      for (int x = 0; x < d->width; ++x) {
        bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        u32 want = inside ? SourceValue(c.sx + x - c.x, c.sy + y - c.y) : kUntouched;
        if (PixelAt(slot, x, y) != want && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << PixelAt(slot, x, y) << ", want " << want;
      }
  }
};

TEST_F(BlitListTest, ClippingTable) {
  // The copied size comes from the source rectangle, and only the target's left and top count: an
  // empty target rectangle at 0,0 still receives 80 x 50. A cut on one side moves the other with
  // it. Target x -10 starts reading at source x 10, and source left -5 moves target x from 10 to
  // 15 and leaves 20 of the 25 columns.
  const ClipCase cases[] = {
      {"inside", {0, 0, 20, 10}, {5, 5, 25, 15}, 5, 5, 20, 10, 0, 0},
      {"negative target x starts into the source", {0, 0, 100, 10}, {-10, 0, 90, 10}, 0, 0, 80, 10, 10, 0},
      {"negative target y", {0, 0, 10, 20}, {3, -4, 13, 16}, 3, 0, 10, 16, 0, 4},
      {"negative source left moves the target", {-5, 0, 20, 10}, {10, 10, 35, 20}, 15, 10, 20, 10, 0, 0},
      {"negative source top", {0, -3, 10, 10}, {0, 0, 10, 13}, 0, 3, 10, 10, 0, 0},
      {"right overflow pulls the source in", {0, 0, 30, 10}, {70, 0, 100, 10}, 70, 0, 10, 10, 0, 0},
      {"bottom overflow", {0, 0, 10, 30}, {0, 50, 10, 80}, 0, 50, 10, 10, 0, 0},
      {"source past its surface is cut", {90, 45, 130, 70}, {0, 0, 40, 25}, 0, 0, 10, 5, 90, 45},
      {"target past the surface though its rectangle says not", {0, 0, 100, 50}, {0, 0, 0, 0}, 0, 0, 80, 50, 0, 0},
      {"target point outside", {0, 0, 10, 10}, {1000, 5, 1010, 15}, 0, 0, 0, 0, 0, 0},
      {"source wholly outside", {200, 0, 210, 10}, {0, 0, 10, 10}, 0, 0, 0, 0, 0, 0},
      // Both edges move together, so the whole picture is copied as far as it fits.
      {"extreme values", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 0, 80, 50, 0, 0},
      {"extreme target only", {0, 0, 10, 10}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, 0, 0, 0, 0, 0, 0},
      {"empty source", {5, 5, 5, 9}, {0, 0, 10, 10}, 0, 0, 0, 0, 0, 0},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    FillWith(kDst, kUntouched);
    BlitCommand list[2] = {{kDst, kSrc, &c.source, &c.destination, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
    RunBlitList(list);
    ExpectBlock(kDst, c);
  }
}

TEST_F(BlitListTest, ListStartingWithTheEndDoesNothing) {
  Rect r{0, 0, 10, 10};
  // The entry after the end mark is a valid one, so reading past the mark would draw a 10 x 10
  // block.
  BlitCommand list[2] = {{kEndOfBlitList, kSrc, &r, &r, 0}, {kDst, kSrc, &r, &r, 0}};
  RunBlitList(list);
  ExpectBlock(kDst, ClipCase{"", {}, {}, 0, 0, 0, 0, 0, 0});
}

TEST_F(BlitListTest, MissingSurfaceSkipsOnlyItsEntry) {
  Rect r{0, 0, 10, 10};
  // The two unusable sources come first, so a runner that gave up at them would never draw the
  // third entry.
  BlitCommand list[4] = {{kDst, 500, &r, &r, 0}, {kDst, 2048, &r, &r, 0}, {kDst, kSrc, &r, &r, 0},
                         {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(list);
  ExpectBlock(kDst, ClipCase{"", {}, {}, 0, 0, 10, 10, 0, 0});
}

TEST_F(BlitListTest, BackBufferAsTargetAndSource) {
  int bw = 0, bh = 0;
  ASSERT_EQ(GetSlotSize(kSlotBackBuffer, &bw, &bh), 1);
  // The coordinates below are chosen for this size: a 40 x 20 block at 300,190 has only 20 x 10
  // pixels left to land on.
  EXPECT_EQ(bw, 320);
  EXPECT_EQ(bh, 200);
  // Into the back buffer near its right edge, then a part of it back out.
  Rect src{0, 0, 40, 20}, toBack{300, 190, 340, 210};
  Rect fromBack{300, 190, 320, 200}, toSlot{7, 8, 27, 18};
  BlitCommand list[3] = {{kSlotBackBuffer, kSrc, &src, &toBack, 0}, {kDst, kSlotBackBuffer, &fromBack, &toSlot, 0},
                         {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  // Entries have to run in order, as the second reads what the first has just drawn.
  RunBlitList(list);
  EXPECT_EQ(PixelAt(kSlotBackBuffer, 319, 199), SourceValue(19, 9));
  ExpectBlock(kDst, ClipCase{"", {}, {}, 7, 8, 20, 10, 0, 0});
  // Within the back buffer itself, overlapping.
  Rect self{300, 190, 320, 200}, shifted{301, 191, 321, 201};
  BlitCommand within[2] = {{kSlotBackBuffer, kSlotBackBuffer, &self, &shifted, 0},
                           {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(within);
  EXPECT_EQ(PixelAt(kSlotBackBuffer, 301, 191), SourceValue(0, 0));
  // This pixel is read from 318,198, which is itself a target of the same copy. Copying top down
  // without care for the overlap would carry SourceValue(10, 0) along the diagonal to this corner.
  EXPECT_EQ(PixelAt(kSlotBackBuffer, 319, 199), SourceValue(18, 8));
}

// Planes of a picture whose top-left pixel is `corner` and whose other
// pixels alternate between `corner` and a grey.
std::vector<u8> KeyedPicture(int w, int h, u8 r, u8 g, u8 b) {
  std::vector<u8> planes(size_t(w) * h * 3, 0x40);
  // The planes lie in the order blue, green, red, each w * h bytes. With an even width every row
  // starts with the corner colour, so it fills the even columns.
  for (int i = 0; i < w * h; i += 2) {
    planes[i] = b;
    planes[w * h + i] = g;
    planes[2 * w * h + i] = r;
  }
  return planes;
}

TEST_F(BlitListTest, ColourKeyComesFromTheTopLeftPixel) {
  struct KeyCase {
    const char* name;
    u8 r, g, b;
    u32 pixel;
  };
  const KeyCase cases[] = {{"magenta", 255, 0, 255, 0x00FF00FF}, {"black", 0, 0, 0, 0}};
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int w = 8, h = 2;
    ASSERT_EQ(CreateSlotSurface(12, w, h), 1);
    std::vector<u8> planes = KeyedPicture(w, h, c.r, c.g, c.b);
    ASSERT_EQ(UploadPlanesToSlot(planes.data(), 12, w, h, 1, "", "keyed.zel", 0), 1);
    EXPECT_EQ(GetSlotSurface(12)->colorKey, c.pixel);
    FillWith(kDst, kUntouched);
    Rect r{0, 0, w, h};
    // The last member turns the colour key on for this entry.
    BlitCommand keyed[2] = {{kDst, 12, &r, &r, 1}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
    RunBlitList(keyed);
    // Even columns hold the key and leave the target as it was; odd ones bring the grey 0x40.
    for (int x = 0; x < w; ++x) EXPECT_EQ(PixelAt(kDst, x, 0), (x % 2 == 0) ? kUntouched : 0x00404040u) << x;
    BlitCommand opaque[2] = {{kDst, 12, &r, &r, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
    RunBlitList(opaque);
    // Without the key flag the same pixel is copied like any other.
    EXPECT_EQ(PixelAt(kDst, 0, 0), c.pixel);
  }
}

// The key is 0 before anything has been uploaded to the slot.
TEST_F(BlitListTest, NewSlotsKeyBlack) {
  ASSERT_EQ(CreateSlotSurface(13, 4, 4), 1);
  EXPECT_EQ(GetSlotSurface(13)->colorKey, 0u);
}

}  // namespace

namespace {

// Unlike ClipCase, the target rectangle sets the size here, so a source position is divided by the
// scale.
struct SoftCase {
  const char* name;
  Rect source, destination;
  // Expected: dst pixel (x, y) inside the block comes from source
  // (sx + (x - bx) / scale, sy + (y - by) / scale).
  int bx, by, bw, bh, sx, sy, scale;
};

TEST_F(BlitListTest, SoftListUsesTheDestinationWhole) {
  // The table expects each target pixel to be one source pixel, copied unchanged, with this
  // setting at 0.
  GameSettings.UseFilt = 0;
  // Doubled, target x 13 shows source x 13 / 2 = 6. The source is cut to its surface before
  // scaling: 90,40 to 110,60 shrinks to 10 x 10, which fills the 10 x 10 target at scale 1, where
  // the uncut 20 x 20 would have been halved.
  const SoftCase cases[] = {
      {"same size", {0, 0, 20, 10}, {5, 5, 25, 15}, 5, 5, 20, 10, 0, 0, 1},
      {"negative left moves the source edge", {0, 0, 20, 10}, {-5, 0, 15, 10}, 0, 0, 15, 10, 5, 0, 1},
      {"right and bottom cut at the target", {0, 0, 20, 20}, {70, 50, 90, 70}, 70, 50, 10, 10, 0, 0, 1},
      {"doubled", {0, 0, 10, 10}, {0, 0, 20, 20}, 0, 0, 20, 20, 0, 0, 2},
      {"source past its surface is cut", {90, 40, 110, 60}, {0, 0, 10, 10}, 0, 0, 10, 10, 90, 40, 1},
      {"nothing left", {0, 0, 20, 10}, {-30, 0, -10, 10}, 0, 0, 0, 0, 0, 0, 1},
  };
  for (const SoftCase& c : cases) {
    SCOPED_TRACE(c.name);
    FillWith(kDst, kUntouched);
    BlitCommand list[2] = {{kDst, kSrc, &c.source, &c.destination, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
    RunSoftBlitList(list);
    int wrong = 0;
    for (int y = 0; y < kDstH; ++y)
      for (int x = 0; x < kDstW; ++x) {
        bool inside = x >= c.bx && x < c.bx + c.bw && y >= c.by && y < c.by + c.bh;
        u32 want = inside ? SourceValue(c.sx + (x - c.bx) / c.scale, c.sy + (y - c.by) / c.scale) : kUntouched;
        if (PixelAt(kDst, x, y) != want && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << PixelAt(kDst, x, y) << ", want " << want;
      }
  }
}

}  // namespace

namespace {

// The final pass's copy writes only what differs and says where that lies.
TEST_F(BlitListTest, CopyOfChangesReportsTheBoxOfWhatDiffered) {
  constexpr int kCopy = 12;
  ASSERT_EQ(CreateSlotSurface(kCopy, kSrcW, kSrcH), 1);
  // Both slots start out equal, so only the pixels a case changes can differ.
  FillSourcePattern(kCopy);
  const Rect all{0, 0, kSrcW, kSrcH};
  struct Case {
    const char* name;
    std::vector<Point> changes;  // pixels of the source made different
    // One box around all changes, with right and bottom exclusive: pixels 90,2 and 4,40 give 4,2
    // to 91,41. With no change it is all zeros.
    Rect expected;
  } cases[] = {
      {"nothing", {}, Rect{0, 0, 0, 0}},
      {"one pixel", {{7, 3}}, Rect{7, 3, 8, 4}},
      {"two far apart", {{90, 2}, {4, 40}}, Rect{4, 2, 91, 41}},
      {"the corners", {{0, 0}, {kSrcW - 1, kSrcH - 1}}, Rect{0, 0, kSrcW, kSrcH}},
      {"across a 16-byte edge", {{3, 5}, {4, 5}}, Rect{3, 5, 5, 6}},
  };
  // The source isn't restored between cases. Each copy brings kCopy level with it again, and the
  // next case relies on that.
  for (const Case& c : cases) {
    for (const Point& p : c.changes)
      reinterpret_cast<u32*>(GetSlotSurface(kSrc)->pixels + p.y * GetSlotSurface(kSrc)->pitch)[p.x] ^= 0x00FFFFFFu;
    // Starting from -1 shows that the box is written even when nothing differed.
    Rect changed{-1, -1, -1, -1};
    ASSERT_EQ(CopySlotChanges(kCopy, kSrc, &all, &changed), 1) << c.name;
    EXPECT_TRUE(changed.left == c.expected.left && changed.top == c.expected.top &&
                changed.right == c.expected.right && changed.bottom == c.expected.bottom)
        << c.name << ": " << changed.left << "," << changed.top << "," << changed.right << "," << changed.bottom;
    // A box alone doesn't prove that the pixels were copied, so both surfaces are compared in
    // full.
    int wrong = 0;
    for (int y = 0; y < kSrcH; ++y)
      for (int x = 0; x < kSrcW; ++x) wrong += PixelAt(kCopy, x, y) != PixelAt(kSrc, x, y);
    EXPECT_EQ(wrong, 0) << c.name;
  }
  // Slots of other sizes, a rectangle outside one of them, one slot twice.
  Rect changed;
  // 60 rows fit the target but not the 50-row source.
  const Rect wide{0, 0, kDstW, kDstH};
  EXPECT_EQ(CopySlotChanges(kDst, kSrc, &wide, &changed), 0);
  EXPECT_EQ(CopySlotChanges(kCopy, kCopy, &all, &changed), 0);
  EXPECT_EQ(CopySlotChanges(kCopy, 999, &all, &changed), 0);
  // The refused copy must leave its target alone.
  EXPECT_EQ(PixelAt(kDst, 0, 0), kUntouched);
}

}  // namespace
