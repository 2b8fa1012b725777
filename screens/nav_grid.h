// Keyboard focus over a screen's items: each screen (or page) lays its item
// ids out on a grid of 25 rows of 16 cells, and the arrow keys move the focus
// from cell to cell by fixed scan orders. The screens keep their focus item
// and focus cell; these functions only search the grid.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kNavGridRows = 25;
constexpr int kNavGridColumns = 16;

struct NavGrid {
  u8 cells[kNavGridRows][kNavGridColumns];  // item ids, 0 for an empty cell
};

// The cell the keys last put the focus on. The mouse changes a screen's
// focus item but leaves this where it was.
struct NavCell {
  i32 column;  // 0-15
  i32 row;     // 0-24
};

// A screen's rule for which ids may take the focus (the current focus item
// and 0 are refused before it is asked). Null lets every id through.
using NavRule = bool (*)(i32 id);

// The first id in reading order (rows from the top, each from the left) that
// firstRule lets through; cell becomes its cell. None: cell (0,0), result 0.
i32 NavGridFirst(const NavGrid* grid, NavCell* cell, NavRule firstRule);

// The moves return the id that should become the focus item and move cell to
// it; when nothing acceptable lies that way they return the id of the focus
// cell and leave the cell alone. A cell outside the grid is brought inside it.
// Up with no focus item (0) is NavGridFirst.
i32 NavGridUp(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule, NavRule firstRule);
i32 NavGridDown(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule);
i32 NavGridLeft(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule);
i32 NavGridRight(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule);

// The vertical moves of screens whose rows hold unrelated widgets (the
// settings screen): row by row away from the focus row, nearest first, each
// row tried at the focus column first and then from column 0 to 15. Up with
// no focus item is NavGridFirst.
i32 NavGridUpByRows(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule, NavRule firstRule);
i32 NavGridDownByRows(const NavGrid* grid, NavCell* cell, i32 focusItem, NavRule skipRule);
