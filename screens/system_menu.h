// The system menu: a small vertical menu that fades in over the dimmed scene
// and leads to saving, loading, the quick save and load, the settings, the
// title and quitting. Variant 1 is the full menu of seven items; any other
// variant (2 while the script locks the menus) is a short menu of four.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/files/zel_format.h"
#include "platform/graphics/slot_table.h"
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"

// Frame k (from 0, the menu's background) lives in slot 822 + k.
constexpr u32 kSystemMenuMaxFrames = 100;
static_assert(kSystemMenuMaxFrames <= u32(kSlotSystemMenuFrames.count));
constexpr i32 kSystemMenuX = 512;
constexpr i32 kSystemMenuTopFull = 68, kSystemMenuTopShort = 138;
constexpr u32 kSystemMenuFadeSteps = 10;

// Item ids (the hit map's bytes).
enum SystemMenuItem : i32 {
  kMenuItemSave = 1,
  kMenuItemLoad = 2,
  kMenuItemQuickSave = 3,
  kMenuItemQuickLoad = 4,
  kMenuItemSettings = 5,
  kMenuItemTitle = 6,
  kMenuItemQuit = 7,
  kMenuItemTitleShort = 8,  // the short menu's title item (asks its own question)
};

// Lifetime: cleared by the game start-up and by UnloadSystemMenu; the loaded
// variant stays for the run. The open flag is SystemUiFlags.SystemMenuOpen.
struct SystemMenuStateBlock {
  u32 loaded;        // the variant's pictures, masks and hit map are all in place
  i32 variant;       // 0-9; meaningful while loaded
  u32 frameCount;    // frames loaded, 1-kSystemMenuMaxFrames
  i32 selection;     // item id, 0 or -1 for none
  i32 fadeCounter;   // 0-10 (past 10 ends a fade-in)
  u32 fading;
  MaskBuffer masks[kSystemMenuMaxFrames];  // frame k's alpha, the size of its picture
  MaskBuffer hitMap;                       // bytes are item ids, read with its own size
  ZelFrameRecord frames[kSystemMenuMaxFrames];
};
extern SystemMenuStateBlock SystemMenuState;

// 1 when the variant's files are all loaded (at once when it is the loaded
// one). On a failure nothing stays loaded and the menu cannot open.
int LoadSystemMenu(int variant);
void UnloadSystemMenu();
// The same in two halves, for the game's start-up: the begin leaves the
// pictures and masks to the picture-job workers (0 at once when a file
// cannot be found or a frame read), the end waits for them and finishes
// the load (1/0 as LoadSystemMenu). Nothing may read the menu in between.
int BeginSystemMenuLoad(int variant);
int EndSystemMenuLoad();
// 0 (nothing changes) while no variant is loaded.
int OpenSystemMenu();
void CloseSystemMenu();
// Blends the menu onto slot 1; steps = the frame's step count (1-8).
void DrawSystemMenu(int steps);
int SystemMenuFading();
// Item under the point: an item id, 0 for a disabled item or the background,
// -1 outside the menu.
int SystemMenuHitTest(i32 x, i32 y);
i32 SelectPrevSystemMenuItem();
i32 SelectNextSystemMenuItem();
// Whether an item of the loaded variant may be chosen now.
int IsSystemMenuItemEnabled(i32 item);
// Carries out the selected item; byMouse: a click (questions start with no
// button selected and the cursor glides onto the dialog).
void CarryOutSystemMenuItem(int byMouse);

void SystemMenuKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void SystemMenuMouseMove(i32 x, i32 y);
i32 SystemMenuHover();
void SetSystemMenuHover(i32 item);
void SystemMenuClick(i32 x, i32 y);
// Where the cursor glides when a right click opens the menu: the centre of
// item 1's frame.
void SystemMenuFirstItemCentre(i32* x, i32* y);
// The variant loaded (1 in play, 2 while the script locks the menus) and the
// item its selection is on.
int SystemMenuVariant();
i32 SystemMenuSelectedItem();
