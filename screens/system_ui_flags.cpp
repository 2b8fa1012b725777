/*
 * Defines the shared flags once; static storage starts them at zero, so no screen counts as open
 * before start-up.
 */
#include "screens/system_ui_flags.h"

SystemUiFlagsBlock SystemUiFlags;
u8* ThumbnailPixels = nullptr;
u32 YesNoOpen = 0;
u32 ConfigOpen = 0;
u32 SystemMenuOpen = 0;
u32 DictionaryOpen = 0;
u32 KeywordWindowOpen = 0;
u32 BacklogScreenOpen = 0;
u32 ReturningToGame = 0;
u32 DialogBackdropReady = 0;
u32 BacklogScriptMode = 0;

u32 ScriptInputLocked() { return SystemUiFlags.InputLocked ? 1 : 0; }
