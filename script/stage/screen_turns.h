// Row pieces of the whole-screen turns and waves, and the transitions that
// chain several of them in one frame done row by row: each row is turned,
// blended and waved while it is still in the cache, instead of a pass over
// the whole screen for every step, and the rows are shared between the
// row workers.
#pragma once
#include <vector>

#include "platform/host/kelt_types.h"
#include "script/stage/screen_ops.h"

// The fixed-point turn of a w x h picture about its centre (1024 = 1).
struct ScreenTurn {
  i32 c, sn, cx, cy, w, h;
  bool wrap;
};
ScreenTurn MakeScreenTurn(i32 angleDegrees, i32 w, i32 h, bool wrap);
// Pixels [x0, x1) of row y of src turned, written to out (src.bytes each);
// src holds at least t.w x t.h pixels.
void TurnRow(const ScreenTurn& t, const SlotPixels& src, i32 y, i32 x0, i32 x1, u8* out);

// Where each line of a wave reads: line i (a row for direction 0, a column
// for 1) stretches the span from[i] .. from[i] + len * step[i] / 65536 of
// the source line over the whole line.
struct WaveLines {
  std::vector<i32> from, step;
};
WaveLines MakeWaveLines(i32 lines, i32 len, i32 amplitude, i32 phase);
// Row y of a direction-0 wave: w pixels from the source row in.
void WaveRow(const WaveLines& waves, i32 y, const u8* in, u8* out, i32 w, int bytes);

// Kinds 32/33: count turns of src by angles[0..count) each blended over dst
// by alpha; work is left holding the last turn. False (nothing drawn) when
// the three pictures differ in size or depth.
bool TurnBlurScreen(int dst, int src, int work, const i32* angles, int count, u32 alpha);
// Kinds 38-41: workA = a turned by angleA, workB = b turned by angleB; with
// wrap workA = workB blended over it by alpha and dst = workA waved along
// its rows (amplitude, phase); without, dst = workB blended over workA.
// False (nothing drawn) when the pictures differ in size or depth.
bool TurnPairScreen(int dst, int workA, int workB, int a, int b, i32 angleA, i32 angleB, bool wrap, u32 alpha,
                    i32 amplitude, i32 phase);
// Kinds 36/37: work = over blended over base by alpha, dst = work waved
// along its rows (direction 0) or columns (1). False (nothing drawn) when
// the pictures differ in size or depth.
bool BlendWaveScreen(int dst, int work, int base, int over, u32 alpha, int direction, i32 amplitude, i32 phase);
