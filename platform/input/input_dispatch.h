// The cursor's state and who is playing with what (mouse or keys), which the
// frame's input dispatch (screens/input_routing.h) keeps up to date.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/input/input_devices.h"

struct HostCursor;

// Lifetime: the whole run; shown is set at start-up and by activation.
// Positions in client pixels unless named game (1280x720).
struct CursorStateRecord {
  u32 shown;
  i32 clientX, clientY;
  i32 gameX, gameY;
  i32 lastX, lastY;     // client point at the previous auto-hide check
  u32 idle;             // ms without movement
  u32 glideActive;
  i32 glideFromX, glideFromY;  // client
  i32 glideToX, glideToY;      // client
  u32 glideStart;       // clock ms
  u32 glideDuration;    // ms
};
static_assert(sizeof(CursorStateRecord) == 60);

extern CursorStateRecord CursorState;
// 1 while the mouse was used last, 0 while the keys were (starts at 1).
extern u32 MouseActive;

// 0 arrow, 1 hand: the cursor the window shows (the link hover changes it).
extern u32 CursorKind;

// After the frame: the cursor hides once it has rested for the CursorTime
// setting's idle time, and shows again on a move.
void UpdateCursorAutoHide(u32 dt, int activity);
HostCursor* LoadHandCursor();
void FreeHandCursor(HostCursor* cursor);
