// The script's sound-effect channels and the waits on them.
#pragma once
#include "platform/host/kelt_types.h"

int IsAwaitedSePlaying();  // also clears awaits that have finished
void StopAwaitedSe();
