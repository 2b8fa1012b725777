// The one movie player's play mode: 0 none, 1-2 full screen into slot 1,
// 3 looping into slot 14, 4 looping into slot 2034.
#pragma once
#include "platform/host/kelt_types.h"

extern u32 MoviePlayMode;
