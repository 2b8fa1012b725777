// The yes/no dialog that guards every irreversible action. It is drawn over
// whatever is on screen, takes every key and click while it is open, and
// leaves its answer (YesNoDone, the selection) for the system requests,
// which carry the action out a frame later.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/files/zel_format.h"
#include "platform/graphics/slot_table.h"
#include "platform/host/kelt_types.h"
#include "screens/yes_no_kinds.h"

// Selections.
enum : i32 { kYesNoNone = -1, kYesNoYes = 0, kYesNoNo = 1, kYesNoCancelled = 3 };

// Frames of a picture set: 1 the box, 2/3 yes/no, 4/5 yes/no selected.
enum : int { kYesNoFrameBox = 1, kYesNoFrameYes = 2, kYesNoFrameYesSelected = 4 };
// Frame k lives in slot kSlotYesNoFrames.first + k - 1; the band holds no more.
constexpr u32 kYesNoMaxFrames = u32(kSlotYesNoFrames.count);
constexpr i32 kYesNoOriginX = 404, kYesNoOriginY = 133;

// Lifetime: cleared by the game start-up; the pictures live from the open
// to the end of the closing fade. YesNoOpen and YesNoDone sit in SystemUiFlags.
struct YesNoDialogStateBlock {
  i32 kind;         // YesNoKind of the question asked last
  i32 selection;    // -1 none, 0 yes, 1 no, 3 cancelled
  MaskBuffer hitMap;  // "yesnoip.msk": byte b > 0 is button b - 1
  u32 keySelected;  // the selection moved (or the dialog opened) since the last draw
  u32 frameCount;   // frames loaded (at most kYesNoMaxFrames)
  MaskBuffer frameMasks[kYesNoMaxFrames];
  ZelFrameRecord frames[kYesNoMaxFrames];
  u32 fadeCounter;  // 1-10 over the fade, advanced by the frame's steps
  u32 fadeIn;       // 1 fading in, 0 fading out
  u32 fadeActive;
  u32 chipForm;     // the box is drawn from chips over the chip transition
};
extern YesNoDialogStateBlock YesNoDialogState;

// Asks the question. defaultSelection: -1 (mouse use: no button) or 0 (keys:
// yes). 1 when the dialog shows; 0 when it answered yes at once (the Dialog
// setting off) or failed. A failed open drops the request it was asked for,
// so that no later answer carries it out.
int OpenYesNo(i32 defaultSelection, i32 kind);
// Releases the pictures and masks.
void CloseYesNo();
void DrawYesNo(int steps);  // by the frame composer while open or fading
void DrawYesNoFaded(int steps);
u32 IsYesNoFading();
i32 YesNoHitTest(i32 x, i32 y);  // 0/1, -1 for none
i32 YesNoSelection();  // -1 none, 0 yes, 1 no, 3 cancelled
void SetYesNoSelection(i32 selection);  // also sets the dialog's key-selected flag
// After an answer (selection 0 or 1) or a cancel (selection 3).
void BeginYesNoClose();
