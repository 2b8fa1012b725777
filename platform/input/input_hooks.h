// What the input dispatch and the cursor call in other parts of the game.
// Until a part lands, input_hooks_pending.cpp stands in for it (weak
// definitions that its real ones replace): no backlog screen, no click map,
// no links.
#pragma once
#include "platform/host/kelt_types.h"

// Window size in its current form, client pixels (the window side's).
extern i32 ClientWidth;
extern i32 ClientHeight;

// Backlog screen: the left button went up, ending a scroll-bar drag.
void EndBacklogScrollDrag();
// Click map: forget the region chosen by a click (nothing without a map).
void ClearClickMapChoice();
// Keyword links: the cursor's game point, for the hover and the hand cursor.
void OnMouseMoveLinks(i32 gameX, i32 gameY);
