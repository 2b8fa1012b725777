#include "script/vm/script_se_channels.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN int IsAwaitedSePlaying() { return 0; }
KELT_STANDIN void StopAwaitedSe() {}
