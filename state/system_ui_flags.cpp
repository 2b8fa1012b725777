/*
 * Stores the shared screen flags once; the short names are references into that block, so clearing
 * it resets them too.
 */
#include "state/system_ui_flags.h"

SystemUiFlagsBlock SystemUiFlags;
// Outside the block, so clearing SystemUiFlags leaves this pointer set.
u8* ThumbnailPixels = nullptr;
u32& YesNoOpen = SystemUiFlags.YesNoOpen;
u32& YesNoDone = SystemUiFlags.YesNoDone;
u32& ConfigOpen = SystemUiFlags.ConfigOpen;
u32& SystemMenuOpen = SystemUiFlags.SystemMenuOpen;
u32& DictionaryOpen = SystemUiFlags.DictionaryOpen;
u32& KeywordWindowOpen = SystemUiFlags.KeywordWindowOpen;
u32& BacklogScreenOpen = SystemUiFlags.BacklogScreenOpen;
u32& ReturningToGame = SystemUiFlags.ReturningToGame;
u32& DialogBackdropReady = SystemUiFlags.DialogBackdropReady;
u32& BacklogScriptMode = SystemUiFlags.BacklogScriptMode;
u32& GamePaused = SystemUiFlags.GamePaused;

// Folds a non-zero lock to 1: InputLocked 4 gives 1.
u32 ScriptInputLocked() { return SystemUiFlags.InputLocked ? 1 : 0; }

u32 GameClockPaused() { return GamePaused; }

u32 GameClockPauseStart() { return SystemUiFlags.PauseStartMs; }
