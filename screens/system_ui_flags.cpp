#include "screens/system_ui_flags.h"

SystemUiFlagsBlock SystemUiFlags;
u32 YesNoOpen;
u32 ConfigOpen;
u32 SystemMenuOpen;
u32 KeywordWindowOpen;
u32 DictionaryOpen;
u32 BacklogScriptMode;
u32 ReturningToGame;
u32 AutoSaveRequested;
u8 KeywordReadFlags[kKeywordCount];
