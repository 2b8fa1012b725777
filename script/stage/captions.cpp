#include "script/stage/captions.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void DrawCaptions(u32 dtMs) {}
KELT_STANDIN void InvalidateCaptionPictures() {}
KELT_STANDIN void ClearChapterCaption() {}
KELT_STANDIN void StopCaptions() {}
