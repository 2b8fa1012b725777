// Stand-ins until the backlog screen, the click maps and the
// keyword links land (weak: their real definitions replace these).
#include "platform/input/input_hooks.h"

#define KELT_PENDING __attribute__((weak))

KELT_PENDING void EndBacklogScrollDrag() {}
KELT_PENDING void ClearClickMapChoice() {}
KELT_PENDING void OnMouseMoveLinks(i32, i32) {}
