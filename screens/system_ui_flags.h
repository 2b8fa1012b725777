// The flags the screens share with the input handlers, the script and the
// frame composer: open screens, the script's locks, redraw requests and the
// pending system requests.
#pragma once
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
};
static_assert(sizeof(SystemUiFlagsBlock) == 72);

extern SystemUiFlagsBlock SystemUiFlags;
// 1 while the script ignores the player's input (typing runs at the standard speed and effects are not skipped).
u32 ScriptInputLocked();
extern u8* ThumbnailPixels;

// Open flags of the screens and dialogs that keep their own state records
// (each cleared by its screen's close and by the game start-up).
extern u32 YesNoOpen;
extern u32 ConfigOpen;
extern u32 SystemMenuOpen;
extern u32 DictionaryOpen;
extern u32 KeywordWindowOpen;
extern u32 BacklogScreenOpen;
// The transition back from a screen runs; the frame composer clears it.
extern u32 ReturningToGame;
// The dialog backdrop in slot 2028 belongs to the current dialog.
extern u32 DialogBackdropReady;
// The backlog screen is open in the mode the script opens it in (it then
// holds the script until it closes).
extern u32 BacklogScriptMode;
