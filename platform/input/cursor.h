// The cursor's glides to a dialog button and back, and the helpers that keep
// CursorState's client and game points in step with the system cursor.
#pragma once
#include "platform/input/input_dispatch.h"

void GlideCursorTo(i32 gameX, i32 gameY, u32 durationMs);
// Back to where the last glide started; nothing while the keys lead (MouseActive 0).
void GlideCursorBack();
void StepCursorGlide(u32 now);
// Shows the cursor (the display counter raised until not negative).
void ShowGameCursor();
void HideGameCursor();

// Reads the cursor into CursorState (client and game point).
void ReadCursorPosition();
// Recomputes the game point from the client point.
void UpdateCursorGamePoint();
