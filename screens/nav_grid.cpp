#include "screens/nav_grid.h"

#include <algorithm>

namespace {

bool Acceptable(const NavGrid& grid, const NavFocus& focus, NavAllows allows, int row, int column) {
  const i32 id = grid.ids[row][column];
  return id != 0 && id != focus.item && (!allows || allows(id));
}

i32 Take(const NavGrid& grid, NavFocus* focus, int row, int column) {
  focus->row = row;
  focus->column = column;
  return grid.ids[row][column];
}

// The focus cell kept inside the grid, whatever a screen left in it.
void Clamp(NavFocus* focus) {
  focus->row = std::clamp(focus->row, 0, kNavRows - 1);
  focus->column = std::clamp(focus->column, 0, kNavColumns - 1);
}

i32 CellId(const NavGrid& grid, const NavFocus& focus) { return grid.ids[focus.row][focus.column]; }

// Rows from `from` stepping by `step` while inside the grid, each scanned
// from column 0 up (leftFirst) or from column 15 down.
i32 ScanRows(const NavGrid& grid, NavFocus* focus, NavAllows allows, int from, int step, bool leftFirst) {
  for (int r = from; r >= 0 && r < kNavRows; r += step)
    for (int k = 0; k < kNavColumns; ++k) {
      const int c = leftFirst ? k : kNavColumns - 1 - k;
      if (Acceptable(grid, *focus, allows, r, c)) return Take(grid, focus, r, c);
    }
  return -1;
}

}  // namespace

i32 NavFirst(const NavGrid& grid, NavFocus* focus, NavAllows allows) {
  for (int r = 0; r < kNavRows; ++r)
    for (int c = 0; c < kNavColumns; ++c) {
      const i32 id = grid.ids[r][c];
      if (id != 0 && (!allows || allows(id))) return Take(grid, focus, r, c);
    }
  focus->row = focus->column = 0;
  return 0;
}

i32 NavUp(const NavGrid& grid, NavFocus* focus, NavAllows allows) {
  if (focus->item == 0) return NavFirst(grid, focus, allows);
  Clamp(focus);
  for (int r = focus->row - 1; r >= 0; --r)
    if (Acceptable(grid, *focus, allows, r, focus->column)) return Take(grid, focus, r, focus->column);
  const i32 id = ScanRows(grid, focus, allows, focus->row - 1, -1, false);
  return id >= 0 ? id : CellId(grid, *focus);
}

i32 NavLeft(const NavGrid& grid, NavFocus* focus, NavAllows allows) {
  if (focus->item == 0) return NavFirst(grid, focus, allows);
  Clamp(focus);
  for (int c = focus->column - 1; c >= 0; --c)
    if (Acceptable(grid, *focus, allows, focus->row, c)) return Take(grid, focus, focus->row, c);
  const i32 id = ScanRows(grid, focus, allows, focus->row - 1, -1, true);
  return id >= 0 ? id : CellId(grid, *focus);
}

i32 NavDown(const NavGrid& grid, NavFocus* focus, NavAllows allows) {
  if (focus->item == 0) return NavFirst(grid, focus, allows);
  Clamp(focus);
  for (int r = focus->row + 1; r < kNavRows; ++r)
    if (Acceptable(grid, *focus, allows, r, focus->column)) return Take(grid, focus, r, focus->column);
  const i32 id = ScanRows(grid, focus, allows, focus->row + 1, 1, true);
  return id >= 0 ? id : CellId(grid, *focus);
}

i32 NavRight(const NavGrid& grid, NavFocus* focus, NavAllows allows) {
  if (focus->item == 0) return NavFirst(grid, focus, allows);
  Clamp(focus);
  for (int c = focus->column + 1; c < kNavColumns; ++c)
    if (Acceptable(grid, *focus, allows, focus->row, c)) return Take(grid, focus, focus->row, c);
  const i32 id = ScanRows(grid, focus, allows, focus->row + 1, 1, false);
  return id >= 0 ? id : CellId(grid, *focus);
}
