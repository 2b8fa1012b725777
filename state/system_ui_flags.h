// The flags the screens share with the input handlers, the script and the
// frame composer: open screens, the script's locks, redraw requests and the
// pending system requests.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

// Lifetime: cleared by the game start-up; MenusDisabled is kept in slot saves.
struct SystemUiFlagsBlock {
  u32 RequestSlot;      // pending load: 1-199 user or quick slot, 200 + n auto save n
  u32 ThumbnailBuffer;  // placeholder; the live pointer is ThumbnailPixels
  u32 CursorGlided;     // a click glided the cursor onto a dialog
  u32 MenusDisabled;    // the script locked saving and loading
  u32 SaveScreenOpen;
  u32 LoadScreenOpen;
  u32 SaveLoadOpenedByScript;
  u32 MenuRedraw;       // draw the open screen again next frame
  u32 MenuFullRedraw;   // rebuild its texts and pictures too
  u32 ThumbnailValid;
  u32 Quit;             // pending requests, answered through the yes/no dialog
  u32 Title;
  u32 OverwriteSave;
  u32 Load;
  u32 ResetSettingsRequest;
  u32 ShortcutAction;   // 0 back to the game, 1-2 settings pages, 3 save, 4 load screen
  u32 ShortcutOpen;
  u32 InputLocked;      // the script ignores the player's input
  // The open flags of the screens and dialogs that keep their own state
  // records; each screen's close clears its own.
  u32 YesNoOpen;        // the yes/no dialog shows and takes the input
  u32 YesNoDone;        // an answer waits for the system requests
  u32 ConfigOpen;
  u32 SystemMenuOpen;
  u32 DictionaryOpen;
  u32 KeywordWindowOpen;
  u32 BacklogScreenOpen;
  u32 BacklogScriptMode;    // the backlog screen holds the script until it closes
  u32 ReturningToGame;      // the transition back from a screen runs; the frame composer clears it
  u32 DialogBackdropReady;  // slot 2028 holds the backdrop of the current dialog
  u32 GamePaused;           // the game clock stands still (PauseGameClock)
  u32 PauseStartMs;         // clock value at the pause
};
// Only MenusDisabled goes into slot saves (as its own field); the request
// block keeps its order so that the fields read as a table.
static_assert(offsetof(SystemUiFlagsBlock, InputLocked) == 68);

extern SystemUiFlagsBlock SystemUiFlags;
extern u8* ThumbnailPixels;
u32 ScriptInputLocked();  // 1 while InputLocked
// The game clock's pause, as the screens' PauseGameClock and ResumeGameClock
// set it.
u32 GameClockPaused();  // between PauseGameClock and ResumeGameClock
u32 GameClockPauseStart();  // the ms clock value PauseGameClock stopped the game clock at

// The open flags by their short names, as the screens, the script and the
// frame composer test them.
extern u32& YesNoOpen;
extern u32& YesNoDone;
extern u32& ConfigOpen;
extern u32& SystemMenuOpen;
extern u32& DictionaryOpen;
extern u32& KeywordWindowOpen;
extern u32& BacklogScreenOpen;
extern u32& ReturningToGame;
extern u32& DialogBackdropReady;
extern u32& BacklogScriptMode;
extern u32& GamePaused;
