// The per-frame tick: play time, system requests, script timer, auto mode.
#pragma once
#include "platform/host/kelt_types.h"

void TickGameState(u32 dtMs, u32 now);
