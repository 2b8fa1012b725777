/*
 * Moves a focus over a fixed grid of item ids in which 0 is an empty cell. The plain moves try the
 * straight line from the current cell first, then scan whole rows in the direction of travel; the
 * ByRows pair finishes each row before going on to the next. A match is written to the caller's
 * cell and its id returned. Without one the cell stays and its own id comes back, whether or not
 * the rule accepts it. The caller passes the focused item in and must store the result itself.
 */
#include "screens/nav_grid.h"

namespace {

struct Search {
  const NavGrid* grid;
  i32 focusItem;
  NavRule rule;

  // Refusing the focused item lets a move leave an item that fills several cells. A null rule
  // accepts any other non-empty cell.
  bool Accept(i32 row, i32 column) const {
    const i32 id = grid->cells[row][column];
    return id != 0 && id != focusItem && (!rule || rule(id));
  }
};

// The cell is the caller's and indexes the grid directly, so it is brought into range before use.
void Clamp(NavCell* cell) {
  if (cell->row < 0) cell->row = 0;
  if (cell->row >= kNavGridRows) cell->row = kNavGridRows - 1;
  if (cell->column < 0) cell->column = 0;
  if (cell->column >= kNavGridColumns) cell->column = kNavGridColumns - 1;
}

i32 Take(const NavGrid* grid, NavCell* cell, i32 row, i32 column) {
  cell->row = row;
  cell->column = column;
  return grid->cells[row][column];
}

i32 Stay(const NavGrid* grid, const NavCell* cell) { return grid->cells[cell->row][cell->column]; }

// Scans whole rows from `from` towards `to` (inclusive, step +-1), each row
// left to right or right to left. -1 when none is acceptable.
bool ScanRows(const Search& s, i32 from, i32 to, bool leftToRight, i32* row, i32* column) {
  // Equal ends give step 1 and scan that single row. The loop runs to one step past "to", so "to"
  // itself is included.
  const i32 step = from <= to ? 1 : -1;
  for (i32 r = from; r != to + step; r += step) {
    for (i32 k = 0; k < kNavGridColumns; ++k) {
      const i32 c = leftToRight ? k : kNavGridColumns - 1 - k;
      if (s.Accept(r, c)) {
        *row = r;
        *column = c;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

i32 NavGridFirst(const NavGrid* grid, NavCell* cell, NavRule firstRule) {
  const Search s{grid, 0, firstRule};
  i32 row = 0, column = 0;
  if (ScanRows(s, 0, kNavGridRows - 1, true, &row, &column)) return Take(grid, cell, row, column);
  // Nothing can be focused: the cell goes back to the corner and 0 means no item.
  cell->row = cell->column = 0;
  return 0;
}

i32 NavGridUp(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule, NavRule firstRule) {
  // Without a focus there is nothing to move from, so up starts at the first item. The other
  // directions search from the stored cell.
  if (focusItem == 0) return NavGridFirst(grid, cell, firstRule);
  Clamp(cell);
  const Search s{grid, focusItem, skipRule};
  // Also keeps the scan below from starting at row -1.
  if (cell->row == 0) return Stay(grid, cell);
  for (i32 r = cell->row - 1; r >= 0; --r)
    if (s.Accept(r, cell->column)) return Take(grid, cell, r, cell->column);
  i32 row = 0, column = 0;
  // Rows above are read from their right end. In the dictionary, up from "back" at (1, 1) finds
  // column 1 empty and lands on "next" at (0, 3), or on "previous" if "next" is disabled.
  if (ScanRows(s, cell->row - 1, 0, false, &row, &column)) return Take(grid, cell, row, column);
  return Stay(grid, cell);
}

i32 NavGridDown(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule) {
  Clamp(cell);
  const Search s{grid, focusItem, skipRule};
  if (cell->row == kNavGridRows - 1) return Stay(grid, cell);
  for (i32 r = cell->row + 1; r < kNavGridRows; ++r)
    if (s.Accept(r, cell->column)) return Take(grid, cell, r, cell->column);
  i32 row = 0, column = 0;
  // Rows below are read from the left, the reverse of moving up.
  if (ScanRows(s, cell->row + 1, kNavGridRows - 1, true, &row, &column)) return Take(grid, cell, row, column);
  return Stay(grid, cell);
}

i32 NavGridLeft(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule) {
  Clamp(cell);
  const Search s{grid, focusItem, skipRule};
  for (i32 c = cell->column - 1; c >= 0; --c)
    if (s.Accept(cell->row, c)) return Take(grid, cell, cell->row, c);
  i32 row = 0, column = 0;
  // Past the left edge the search goes to the rows above and takes their leftmost item, not the
  // rightmost.
  if (cell->row > 0 && ScanRows(s, cell->row - 1, 0, true, &row, &column)) return Take(grid, cell, row, column);
  return Stay(grid, cell);
}

i32 NavGridRight(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule) {
  Clamp(cell);
  const Search s{grid, focusItem, skipRule};
  for (i32 c = cell->column + 1; c < kNavGridColumns; ++c)
    if (s.Accept(cell->row, c)) return Take(grid, cell, cell->row, c);
  i32 row = 0, column = 0;
  // The mirror of moving left: rows below, each from its right end.
  if (cell->row < kNavGridRows - 1 && ScanRows(s, cell->row + 1, kNavGridRows - 1, false, &row, &column))
    return Take(grid, cell, row, column);
  return Stay(grid, cell);
}

namespace {
// A nearer row wins over a farther item in the same column, unlike the plain moves. Callers must
// clamp the cell first.
i32 ByRows(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule, i32 step) {
  const Search s{grid, focusItem, skipRule};
  for (i32 r = cell->row + step; r >= 0 && r < kNavGridRows; r += step) {
    if (s.Accept(r, cell->column)) return Take(grid, cell, r, cell->column);
    for (i32 c = 0; c < kNavGridColumns; ++c)
      if (s.Accept(r, c)) return Take(grid, cell, r, c);
  }
  return Stay(grid, cell);
}
}  // namespace

i32 NavGridUpByRows(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule, NavRule firstRule) {
  if (focusItem == 0) return NavGridFirst(grid, cell, firstRule);
  Clamp(cell);
  return ByRows(grid, cell, focusItem, skipRule, -1);
}

i32 NavGridDownByRows(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule) {
  Clamp(cell);
  return ByRows(grid, cell, focusItem, skipRule, 1);
}
