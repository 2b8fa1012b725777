// Key focus over a screen's grid of item ids: each screen (or page) lays its
// items out in 25 rows of 16 cells, and the direction keys move the focus
// from cell to cell by the same scan orders on every screen. The screen
// supplies its grid, its focus and the rule that says which ids may take the
// focus now.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kNavRows = 25;
constexpr int kNavColumns = 16;

struct NavGrid {
  u8 ids[kNavRows][kNavColumns];  // 0: no item
};

struct NavFocus {
  i32 item;    // the focused item, 0 none
  i32 column;  // the cell the keys last put the focus on
  i32 row;
};

// True when the id may take the focus now (disabled items say no).
typedef bool (*NavAllows)(i32 id);

// The first id in rows 0-24, each from column 0, that allows lets through;
// the focus cell moves there. None: the cell becomes (0, 0) and the result 0.
// The returned id is the new focus; the caller stores it when it differs
// from focus->item.
i32 NavFirst(const NavGrid& grid, NavFocus* focus, NavAllows allows);
// The moves skip 0, the current item and what allows refuses. With no item
// focused they act as NavFirst; where nothing qualifies they return the id
// of the focus cell.
i32 NavUp(const NavGrid& grid, NavFocus* focus, NavAllows allows);
i32 NavDown(const NavGrid& grid, NavFocus* focus, NavAllows allows);
i32 NavLeft(const NavGrid& grid, NavFocus* focus, NavAllows allows);
i32 NavRight(const NavGrid& grid, NavFocus* focus, NavAllows allows);
