// Quick saves and auto saves.
#pragma once
#include "platform/host/kelt_types.h"

void RunPendingAutoSave();  // once per pass, after the frame is presented

// An auto save the script asked for; RunPendingAutoSave serves and clears it.
extern u32 AutoSaveRequested;
// Set while the choice window fades in, so that the save waits one more pass.
extern u32 AutoSaveDeferred;
