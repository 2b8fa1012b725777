// Vector row code of the turns (32-bit pixels); each gives exactly the
// pixels of TurnRow and of the row blend.
#pragma once
#include "script/stage/screen_turns.h"

// The plain code of TurnRow, for any depth.
void TurnRowPlain(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* out);
// True when src can take the vector code: 32-bit pixels, a whole number of
// pixels per row, and coordinates that fit 16 bits.
bool TurnRowsUseVector(const SlotPixels& src);
// TurnRow for 32-bit pixels.
void TurnRow32Sse2(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* out);
// Pixels [x0, x1) of row y (row points at x0): the turned pixels blended
// over them by alpha 1-255, the result masked to the colour channels in keep.
void TurnBlendRow32Sse2(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* row, u32 alpha,
                        u32 keep);
