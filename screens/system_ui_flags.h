// Flags of the system screens that the input routing, the script interpreter
// and the frame composer test. Cleared by the game start-up.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

struct SystemUiFlagsBlock {
  u32 RequestSlot;             // pending load: 1-199 user or quick slot, 200 + n auto save n
  u32 ThumbnailBuffer;         // placeholder of the original pointer; the live buffer is kept beside
  u32 CursorGlided;            // a click glided the cursor onto a dialog
  u32 MenusDisabled;           // the script locked saving and loading
  u32 SaveScreenOpen;
  u32 LoadScreenOpen;
  u32 SaveLoadOpenedByScript;
  u32 MenuRedraw;
  u32 MenuFullRedraw;
  u32 ThumbnailValid;
  u32 Quit;                    // pending requests run by the system requests
  u32 Title;
  u32 OverwriteSave;
  u32 Load;
  u32 ResetSettingsRequest;
  u32 ShortcutAction;
  u32 ShortcutOpen;
  u32 InputLocked;             // the script locked the player's input
};
static_assert(offsetof(SystemUiFlagsBlock, MenusDisabled) == 12);
static_assert(offsetof(SystemUiFlagsBlock, InputLocked) == 68);

extern SystemUiFlagsBlock SystemUiFlags;

// Open flags of the screens and dialogs, each owned by its screen.
extern u32 YesNoOpen;
extern u32 ConfigOpen;
extern u32 SystemMenuOpen;
extern u32 KeywordWindowOpen;
extern u32 DictionaryOpen;
extern u32 BacklogScriptMode;  // the backlog screen is open and was opened by the script
extern u32 ReturningToGame;    // the transition back from a screen runs
extern u32 AutoSaveRequested;  // served by the pending auto save of the main loop

// Glossary keywords: 0 never met, 1 met, 2 read; kept in the system data file.
constexpr int kKeywordCount = 257;
extern u8 KeywordReadFlags[kKeywordCount];
