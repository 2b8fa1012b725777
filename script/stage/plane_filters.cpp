#include "script/stage/plane_filters.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN int ApplyPlaneFilter(int plane, u32 kind, u32 strength, int reapply) { return 0; }
