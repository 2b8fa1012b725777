// Focus moves over a screen's grid of item ids, on the save screen's grid.
#include <gtest/gtest.h>

#include "screens/nav_grid.h"

namespace {

// The save screen's layout: buttons on row 0, page tabs on row 1, the ten
// entries in two columns of three cells over two rows each, buttons on row 12.
NavGrid SaveGrid() {
  NavGrid g{};
  const u8 top[] = {21, 22, 0, 24, 25};
  for (int c = 0; c < 5; ++c) g.cells[0][c] = top[c];
  for (int c = 0; c < 10; ++c) g.cells[1][c] = u8(11 + c);
  for (int e = 0; e < 5; ++e)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) {
        g.cells[2 + 2 * e + r][c] = u8(1 + e);
        g.cells[2 + 2 * e + r][3 + c] = u8(6 + e);
      }
  g.cells[12][4] = 26;
  g.cells[12][5] = 27;
  g.cells[12][6] = 28;
  return g;
}

bool NotCurrentTab(i32 id) { return id != 11; }
bool NotTabNorLoad(i32 id) { return id != 11 && id != 24; }

enum Move { kUp, kDown, kLeft, kRight };

struct Case {
  const char* what;
  Move move;
  NavCell from;
  i32 focus;
  NavRule rule;
  i32 expect;
  NavCell to;
};

TEST(NavGrid, MovesFollowTheScanOrders) {
  const NavGrid grid = SaveGrid();
  const Case cases[] = {
      {"up without focus starts at the first item", kUp, {5, 7}, 0, NotCurrentTab, 21, {0, 0}},
      {"down passes over the current page's tab", kDown, {0, 0}, 21, NotCurrentTab, 1, {0, 2}},
      {"down leaves an entry's own cells", kDown, {0, 2}, 1, NotCurrentTab, 2, {0, 4}},
      {"right crosses to the other column", kRight, {0, 2}, 1, NotCurrentTab, 6, {3, 2}},
      {"right at a row's end wraps to the next row from the right", kRight, {5, 2}, 6, NotCurrentTab, 1, {2, 3}},
      {"left at a row's start takes the row above from the left", kLeft, {0, 2}, 1, NotCurrentTab, 12, {1, 1}},
      {"up keeps the column", kUp, {4, 2}, 6, NotCurrentTab, 15, {4, 1}},
      {"up on row 0 stays", kUp, {1, 0}, 22, NotCurrentTab, 22, {1, 0}},
      {"down from the last entry reaches the buttons", kDown, {4, 10}, 10, NotCurrentTab, 26, {4, 12}},
      {"down with nothing below stays", kDown, {6, 12}, 28, NotCurrentTab, 28, {6, 12}},
      {"left from the buttons takes the row above", kLeft, {4, 12}, 26, NotCurrentTab, 5, {0, 11}},
      {"the skip rule passes over the load button", kRight, {1, 0}, 22, NotTabNorLoad, 25, {4, 0}},
      {"a mouse focus elsewhere returns the cell's own id", kUp, {0, 0}, 7, NotCurrentTab, 21, {0, 0}},
      {"down on the last row stays", kDown, {0, 24}, 5, NotCurrentTab, 0, {0, 24}},
  };
  for (const Case& c : cases) {
    NavCell cell = c.from;
    i32 got = 0;
    switch (c.move) {
      case kUp: got = NavGridUp(&grid, &cell, c.focus, c.rule, c.rule); break;
      case kDown: got = NavGridDown(&grid, &cell, c.focus, c.rule); break;
      case kLeft: got = NavGridLeft(&grid, &cell, c.focus, c.rule); break;
      case kRight: got = NavGridRight(&grid, &cell, c.focus, c.rule); break;
    }
    EXPECT_EQ(got, c.expect) << c.what;
    EXPECT_EQ(cell.column, c.to.column) << c.what;
    EXPECT_EQ(cell.row, c.to.row) << c.what;
  }
}

TEST(NavGrid, FirstWithNothingAcceptableGivesZeroAtTheOrigin) {
  NavGrid grid{};
  grid.cells[3][4] = 11;
  NavCell cell{7, 9};
  EXPECT_EQ(NavGridFirst(&grid, &cell, NotCurrentTab), 0);
  EXPECT_EQ(cell.column, 0);
  EXPECT_EQ(cell.row, 0);
  EXPECT_EQ(NavGridFirst(&grid, &cell, nullptr), 11);
  EXPECT_EQ(cell.column, 4);
  EXPECT_EQ(cell.row, 3);
}

TEST(NavGrid, ByRowsTriesTheFocusColumnThenTheRowFromTheLeft) {
  NavGrid grid{};
  grid.cells[0][0] = 1;
  grid.cells[0][3] = 2;
  grid.cells[2][4] = 3;
  grid.cells[4][2] = 4;
  grid.cells[4][4] = 5;
  // The plain move scans the rows above from the right; by rows, from the left.
  NavCell cell{4, 2};
  EXPECT_EQ(NavGridUp(&grid, &cell, 3, nullptr, nullptr), 2);
  cell = {4, 2};
  EXPECT_EQ(NavGridUpByRows(&grid, &cell, 3, nullptr, nullptr), 1);
  EXPECT_EQ(cell.column, 0);
  // Down by rows takes the focus column first in the nearest row.
  cell = {4, 2};
  EXPECT_EQ(NavGridDownByRows(&grid, &cell, 3, nullptr), 5);
  EXPECT_EQ(cell.row, 4);
  // A cell handed in outside the grid is brought inside it.
  cell = {40, -3};
  EXPECT_EQ(NavGridDownByRows(&grid, &cell, 9, nullptr), 3);
  EXPECT_EQ(cell.row, 2);
}

}  // namespace
