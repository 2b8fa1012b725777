#include "screens/auto_save_request.h"

u32 AutoSaveRequested = 0;
