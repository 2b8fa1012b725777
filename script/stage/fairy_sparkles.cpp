#include "script/stage/fairy_sparkles.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 IsFairyEffectActive() { return 0; }
KELT_STANDIN void DrawFairyEffect(u32 dtMs) {}
KELT_STANDIN void ClearSparkles() {}
