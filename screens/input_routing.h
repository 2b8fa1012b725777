// The four input handlers: keys (keyboard and controller), mouse position and
// wheel, left click and right click. Each tests the open screens in a fixed
// order, yes/no dialog first; the first open one takes the input, and with
// none open the input drives the story.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/input/input_devices.h"
#include "state/play_flags.h"

// Who takes an input; the handlers decide this first, then act.
enum InputTarget : u32 {
  kTargetNone = 0,
  kTargetMinimise,
  kTargetScaleMode,
  kTargetYesNo,
  kTargetSkipScript,
  kTargetLocked,
  kTargetShortcutMenu,
  kTargetSaveLoad,
  kTargetConfig,
  kTargetDictionary,
  kTargetKeywordWindow,
  kTargetBacklog,
  kTargetSystemMenu,
  kTargetPlay,
};

void OnKeyInput(u32 now, InputRecord* keyboard, InputRecord* pad);
void OnMouseMove(i32 x, i32 y, i32 wheel);  // game coordinates, wheel > 0 away from the player
void OnLeftClick(i32 x, i32 y);
void OnRightClick();

// Once per frame: who is playing with what (mouse or keys), then the four
// handlers in their fixed order, the skip key and the cursor's glide.
// Returns the button activity: 1 when the left button is held or the right,
// third or fourth button went down this frame. *skipKeyHeld = a Ctrl key or
// controller bit 13 held.
int DispatchInput(InputRecord* keyboard, InputRecord* pad, u32 now, i32* skipKeyHeld);

InputTarget RouteKeyInput(const InputRecord* keyboard, const InputRecord* pad);
InputTarget RouteMouse();   // for position, left click and right click alike
// The chain both share below the yes/no dialog: the script's lock, then the
// open screens in their fixed order, else the story.
InputTarget RouteOpenScreen();

// Direction repeat. An entry is set {held, time} on the frame its key goes
// down and cleared on release; a direction acts while its entry is clear.
// Entries: keyboard up, down, left, right; controller bits 0-3, 8, 9, 12, 13;
// entries 12-15 are kept free (the expiry walks all 16).
struct KeyHoldEntry {
  u32 held;
  u32 time;  // clock ms at the press
};
constexpr int kKeyHoldEntries = 16;
// Lifetime: cleared by the game start-up.
extern KeyHoldEntry KeyHoldTable[kKeyHoldEntries];
void UpdateKeyHold(const InputRecord* keyboard, const InputRecord* pad, u32 now);
// The per-frame tick's part: entries held over 500 ms clear, so a held
// direction acts again every frame from then on.
void ExpireKeyHold(u32 now);
// The directions that act this frame: bit 0 up, 1 down, 2 left, 3 right.
u32 RepeatedDirections(const InputRecord* keyboard, const InputRecord* pad);
