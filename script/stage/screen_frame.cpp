#include "script/stage/screen_frame.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 RenderScreenFrame(u32 dtMs) { return 0; }
KELT_STANDIN void SetScreenFrame(int frame) {}
KELT_STANDIN void StartScreenFrameFade(u32 durationMs) {}
KELT_STANDIN void FollowScreenFrameFade(u32 durationMs) {}
KELT_STANDIN void FadeOutScreenFrame() {}
