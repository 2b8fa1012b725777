#include "script/stage/timer_shift.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void ShiftTimers(u32 ms, u32 extraMs) {}
