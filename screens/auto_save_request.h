// An auto save the script asked for; the main loop's pending auto save
// serves and clears it.
#pragma once
#include "platform/host/kelt_types.h"

extern u32 AutoSaveRequested;
