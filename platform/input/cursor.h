// The mouse cursor: where it is in client and game coordinates, its hiding
// after an idle time, the glides that carry it to a dialog button and back,
// and the hand cursor.
#pragma once
#include "platform/host/kelt_types.h"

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

void UpdateCursorAutoHide(u32 dt, u32 buttonActivity);
void GlideCursorTo(i32 gameX, i32 gameY, u32 durationMs);
void GlideCursorBack();
void StepCursorGlide(u32 now);
// Shows the cursor (the display counter raised until not negative).
void ShowGameCursor();
void HideGameCursor();

HostCursor* LoadHandCursor();
void FreeHandCursor(HostCursor* cursor);

// Reads the cursor into CursorState (client and game point).
void ReadCursorPosition();
// Recomputes the game point from the client point.
void UpdateCursorGamePoint();
