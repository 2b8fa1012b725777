// The mouse cursor over the game window: system cursors, a show/hide display
// counter (the cursor is visible while the counter is not negative, as the
// game's show/hide logic expects), and the cursor position.
#pragma once
#include "platform/host/kelt_types.h"

struct HostCursor;  // owned by whoever loaded it

enum HostCursorKind : u32 { kHostCursorArrow = 0, kHostCursorHand = 1 };

HostCursor* HostLoadSystemCursor(HostCursorKind kind);
void HostFreeCursor(HostCursor* c);
void HostSetCursor(HostCursor* c);

// Raises (show) or lowers (hide) the display counter by one; returns the new
// count. The counter starts at 0 (shown).
i32 HostShowCursor(bool show);
// Cursor position relative to the client area (may lie outside it).
bool HostGetCursorClientPos(i32* x, i32* y);
// Moves the cursor to a point of the client area.
void HostWarpCursorClient(i32 x, i32 y);
