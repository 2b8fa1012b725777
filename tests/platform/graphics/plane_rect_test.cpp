/*
 * Checks the dimming of a rectangle in a plane of bytes, flat or as a ramp across the columns, and
 * its undoing. A dim scales the bytes in place by a factor in 256ths and leaves in the region what
 * the restore needs to put the old bytes back. The tests therefore run dim, check, restore, and
 * use one region again only after its restore. The plane has to outlive the region, since
 * restoring writes into it.
 */
#include "platform/graphics/plane_rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<u8> Plane(int w, int h, u8 v) { return std::vector<u8>(size_t(w) * h, v); }

TEST(PlaneRect, DimHalvesInsideAndRestoresExactly) {
  auto plane = Plane(16, 8, 0);
  // The values wrap past 255 and many are odd, so halving loses their low bit: 7 becomes 3, and
  // doubling would give 6. Only saved bytes can pass the exact comparison after the restore.
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = u8(i * 7);
  const auto before = plane;
  Rect r{3, 2, 11, 6};
  PlaneRegion region;
  DimPlaneRect(&r, &region, 128, plane.data(), 16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      bool inside = x >= 3 && x < 11 && y >= 2 && y < 6;
      EXPECT_EQ(inside ? before[y * 16 + x] >> 1 : before[y * 16 + x], plane[y * 16 + x]) << x << "," << y;
    }
  RestorePlaneRect(&region);
  EXPECT_EQ(before, plane);
  EXPECT_EQ(nullptr, region.backup);
}

TEST(PlaneRect, DimFactorIsNotCapped) {
  auto plane = Plane(4, 1, 100);
  Rect r{0, 0, 4, 1};
  PlaneRegion region;
  // 512 is twice 256, so 100 becomes 200, which still fits a byte.
  DimPlaneRect(&r, &region, 512, plane.data(), 4, 1);
  EXPECT_EQ(200, plane[0]);
  RestorePlaneRect(&region);
  EXPECT_EQ(100, plane[0]);
}

TEST(PlaneRect, RampFactors) {
  // Bytes of 255 show the factor as (255 * f) >> 8.
  auto dimmed = [](u32 f) { return u8((255u * f) >> 8); };
  {
    auto plane = Plane(32, 1, 255);
    Rect r{0, 0, 32, 1};
    PlaneRegion region;
    // The step is 256 / 32 = 8 a column, so the last column gets 248, not the full 256.
    DimPlaneRectRamp(&r, &region, 0, plane.data(), 32, 1, 0, 256);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(dimmed(8u * x), plane[x]) << x;
    RestorePlaneRect(&region);
    // Direction 1 mirrors the ramp: column 0 gets 248 and column 31 gets 0.
    DimPlaneRectRamp(&r, &region, 256, plane.data(), 32, 1, 1, 0);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(dimmed(8u * (31 - x)), plane[x]) << x;
    RestorePlaneRect(&region);
  }
  {
    // The integer step comes first: 100 / 200 is 0.
    auto plane = Plane(200, 1, 255);
    Rect r{0, 0, 200, 1};
    PlaneRegion region;
    DimPlaneRectRamp(&r, &region, 0, plane.data(), 200, 1, 0, 100);
    for (int x = 0; x < 200; ++x) ASSERT_EQ(0, plane[x]);
    RestorePlaneRect(&region);
  }
  {
    auto plane = Plane(8, 1, 255);
    Rect r{0, 0, 8, 1};
    PlaneRegion region;
    DimPlaneRectRamp(&r, &region, 256, plane.data(), 8, 1, 0, 256);  // both 256: capped at 255
    // Factor 255 still darkens a little: (255 * 255) >> 8 is 254.
    EXPECT_EQ(dimmed(255), plane[0]);
    RestorePlaneRect(&region);
    DimPlaneRectRamp(&r, &region, 900, plane.data(), 8, 1, 2, 700);  // other direction: lower factor, capped at 256
    EXPECT_EQ(255, plane[0]);
    RestorePlaneRect(&region);
    // The lower of 64 and 200 applies to the whole row, giving (255 * 64) >> 8 = 63.
    DimPlaneRectRamp(&r, &region, 64, plane.data(), 8, 1, 7, 200);
    EXPECT_EQ(dimmed(64), plane[5]);
    RestorePlaneRect(&region);
  }
}

TEST(PlaneRect, RectanglesAreClippedToThePlane) {
  auto plane = Plane(10, 5, 200);
  const auto before = plane;
  PlaneRegion region;
  // Clipping to 10 by 5 leaves rows 3 and 4 at full width.
  Rect r{-4, 3, 30, 99};
  DimPlaneRect(&r, &region, 0, plane.data(), 10, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(y >= 3 ? 0 : 200, plane[y * 10 + x]);
  RestorePlaneRect(&region);
  EXPECT_EQ(before, plane);
  // The ramp keeps its column factors when the rectangle is cut at the left.
  Rect ramp{-8, 0, 8, 1};
  DimPlaneRectRamp(&ramp, &region, 0, plane.data(), 10, 5, 0, 256);
  EXPECT_EQ(u8((200u * 128) >> 8), plane[0]);  // column 8 of 16: factor 8 * 16
  RestorePlaneRect(&region);
  EXPECT_EQ(before, plane);
  // Wholly outside, or no plane: nothing changes, nothing to restore.
  Rect out{20, 0, 30, 5};
  DimPlaneRect(&out, &region, 0, plane.data(), 10, 5);
  EXPECT_EQ(nullptr, region.backup);
  DimPlaneRect(&r, &region, 0, nullptr, 10, 5);
  EXPECT_EQ(nullptr, region.plane);
  RestorePlaneRect(&region);
  EXPECT_EQ(before, plane);
}

TEST(PlaneRect, HeapRegionIsRestoredOnDelete) {
  auto plane = Plane(4, 4, 77);
  auto* region = new PlaneRegion;
  Rect r{0, 0, 4, 4};
  DimPlaneRect(&r, region, 0, plane.data(), 4, 4);
  EXPECT_EQ(0, plane[5]);
  // Deleting restores the plane first, and the null it returns can overwrite the caller's pointer.
  EXPECT_EQ(nullptr, DeletePlaneRegion(region));
  EXPECT_EQ(77, plane[5]);
}

}  // namespace
