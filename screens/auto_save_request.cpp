#include "screens/auto_save.h"

u32 AutoSaveRequested = 0;
