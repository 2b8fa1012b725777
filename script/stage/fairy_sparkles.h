// Fairy sparkles following their path.
#pragma once
#include "platform/host/kelt_types.h"

u32 IsFairyEffectActive();
void DrawFairyEffect(u32 dtMs);
void ClearSparkles();  // the particles dropped
