// The checks that the machine can run the game. Here the host answers for the
// platform libraries the game was made for: the graphics, sound and input
// libraries count as version 8 and the common controls as version 6.
#pragma once
#include "platform/host/kelt_types.h"

// 1 to go on, 0 after message 5 has been shown.
int CheckStartupRequirements();
// version 0x100..0x800 (0 when unknown), the system's major and minor version
// and platform (1 the old consumer family, 2 the current family).
void GetDirectXVersion(u32* version, u32* major, u32* minor, u32* platform);
// major << 16 | minor of a system library the game probes, 0 for others.
u32 GetDllVersion(const char* module);
