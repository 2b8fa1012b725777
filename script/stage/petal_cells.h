// Where each petal's turning frames lie in the petal pictures of weather
// kinds 14-16: one sheet per layer, a column per shape, the frames down it.
// The weather draws from these cells and the asset tool draws the sheets.
#pragma once
#include "platform/host/kelt_types.h"

// Petal tables of kinds 14-16, by layer and shape.
inline constexpr i32 kPetalFrameCount[6] = {15, 10, 10, 10, 8, 6};
inline constexpr Point kPetalCellSize[3][6] = {
    {{91, 72}, {86, 84}, {35, 68}, {33, 64}, {82, 76}, {81, 80}},
    {{46, 36}, {43, 42}, {18, 34}, {17, 32}, {41, 38}, {41, 40}},
    {{23, 18}, {22, 21}, {9, 17}, {9, 16}, {21, 19}, {21, 20}},
};
inline constexpr i32 kPetalCellX[3][6] = {{0, 91, 177, 212, 245, 327}, {0, 46, 89, 107, 124, 165},
                                          {0, 23, 45, 54, 63, 84}};
inline constexpr i32 kPetalDrift[6][15] = {
    {0, 42, 42, 46, 40, 36, 38, 40, 57, 41, 38, 46, 47, 39, 32},
    {0, 62, 35, 54, 41, 64, 91, 55, 43, 90},
    {0, 51, 50, 33, 35, 41, 49, 40, 45, 35},
    {0, 3, -17, -13, 2, -7, -21, -26, 4, -10},
    {0, 100, 41, 82, 43, 87, 72, 75},
    {0, 100, 92, 91, 104, 99},
};
