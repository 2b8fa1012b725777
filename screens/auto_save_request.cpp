#include "screens/auto_save.h"

u32 AutoSaveRequested = 0;

#include "platform/host/kelt_standin.h"

KELT_STANDIN void RunPendingAutoSave() {}
