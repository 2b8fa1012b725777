// How the picture reaches the screen: monitor, window or full screen, sizes,
// scaling, controller layout, vertical sync. Kept in the display settings key
// and edited in the start-up dialog.
#pragma once
#include "platform/host/kelt_types.h"

struct DisplaySize {
  u32 Width;
  u32 Height;
};

// Fifteen 32-bit values in this order; each is stored as a DWORD value named
// after the field ("Size_Full.Width" ...).
struct DisplaySettings {
  u32 Adapter;             // monitor index into the monitor list
  u32 DisplayMode_Window;  // window-size step n: client 1280 + 32n by 720 + 18n
  DisplaySize Size_Full;   // full-screen size
  DisplaySize Size_Window; // window client size
  u32 FullScreen;          // start in full-screen form
  DisplaySize BackBuffer;
  u32 KeepAspectRatio;     // 0 full stretch, 1 letterbox, 2 side cut, 3 no scaling
  u32 JoyPad;              // 0 none, 1 layout 1, 2 layout 2, 3 layout 2 with force feedback
  u32 VSync;
  u32 UnDivideTexture;     // kept and edited by the dialog only
  u32 DisableDialog;       // skip the start-up dialog
  u32 UseCV;               // filtered scaling of the final picture
};
static_assert(sizeof(DisplaySettings) == 60);

// Chosen in the start-up dialog, lasts for the run: 1280x720 sizes, no
// controller, exclusive full screen, display settings never saved.
extern u32 SafeMode;

// Reads the display settings key (created when missing). Values missing or of
// another type than DWORD take their defaults. Returns 1 when Adapter is
// stored as a DWORD, else 0.
int LoadDisplaySettings(DisplaySettings* ds);
// Writes the fifteen values, JoyPad last; nothing in safe mode.
void SaveDisplaySettings(const DisplaySettings* ds);
// The settings as last loaded or saved in this run (loaded once when neither
// happened yet): for code that looks at them every frame.
void GetDisplaySettings(DisplaySettings* ds);

// Client size of window-size step n: {1280 + 32n, 720 + 18n}.
DisplaySize GetWindowSizeForStep(u32 step);

// Puts values that would break the display back into range (see the .cpp).
void ValidateDisplaySettings(DisplaySettings* ds);
