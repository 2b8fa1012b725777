// The settings screen: two pages of widgets over the user settings (display,
// text and cursor with a live preview on page 1; music, effects, system
// sounds, movies and voices with sample voices on page 2), a row of buttons
// to the other screens, the reset of every setting, and what choosing a
// widget does to the running game.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/files/zel_format.h"
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"
#include "screens/config_layout.h"
#include "screens/nav_grid.h"

struct HostWindow;

// Lifetime: zeroed by the game start-up; the pictures and buffers live from
// OpenConfig to CloseConfig; page and voiceCharacter survive a close.
struct ConfigScreenStateBlock {
  i32 page;             // 0 page 1, 1 page 2
  i32 focusItem;        // widget under the mouse or the key focus; 0 none, -1 outside the picture
  i32 voiceCharacter;   // 0-17: whose voice settings page 2 shows
  u32 atTitle;          // opened from the title menu: 107 is off, 108 simply goes back
  NavCell focusCell;    // the grid cell of the key focus
  ZelFrameRecord frames[kCfgFrameCount];  // placements of the loaded frames
  u32 frameCount;
  MaskBuffer frameMasks[kCfgFrameCount];  // alpha of frame 1 onward (frame 0 has none here)
  MaskBuffer hitMap;    // "cfg_p%dm.msk": byte = widget id
  u8* previewRaw;       // coverage of the preview picture, 631 x 537 bytes
  u8* previewCoverage;  // previewRaw aligned to 8
  u32 previewDone;      // the sample text shows whole
  i32 previewShown;     // bytes of the sample text shown
  u32 previewSteps;     // frames since the last character step
  u32 previewHold;      // frames since the sample text was complete
  i32 lastFocus;        // focusItem at the last drawing
};
extern ConfigScreenStateBlock ConfigScreenState;

extern u32 ConfigRedraw;  // the widgets are drawn again on the next frame

// page 1 or 2 (anything else is 1); atTitle: opened from the title menu.
// 1 opened, 0 failed (everything released, the game goes on without it).
int OpenConfig(int page, int atTitle);
// Frees every picture and buffer; with fadeMs 0 the game clock runs again at
// once (else the caller follows with ReturnToGame). The shown message is
// rendered again so that a new font or colour shows.
void CloseConfig(u32 fadeMs);
int SwitchConfigPage(int page);
// The block back to its start: its masks and buffers freed (its surface
// slots are the screen band's, released by CloseConfig or the display).
void ClearConfigScreenState();  // 1/0; a failure closes the screen
// Draws into the next capture slot; 1 when it drew, 0 when nothing changed.
// steps: the frame's uncapped step count (elapsed ms / 15, at least 1).
u32 DrawConfig(int rawSteps, u32 fullRedraw);
// The preview's sample text types again from its start.
void RestartConfigPreview();
i32 ConfigHitTest(i32 x, i32 y);  // widget id, 0, or -1 outside the 1280x720 picture
int IsConfigItemSelectable(i32 id);
// 1 when the widget shows the value in force (its current-value frame).
int IsConfigWidgetCurrent(i32 id);
// The setting a slider of the page shows (its first id); null for none.
// Page 2's character slider is the selected character's volume.
u32* ConfigSliderValue(int page, int firstId);
// The key focus: the new focus item.
i32 FocusConfigFirst();
i32 MoveConfigFocusUp();
i32 MoveConfigFocusDown();
i32 MoveConfigFocusLeft();
i32 MoveConfigFocusRight();

// The screen's input handlers (screen table).
void ConfigKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void ConfigMouseMove(i32 x, i32 y);
void ConfigClick(i32 x, i32 y);
// Carries out the widget focusItem: byKeys 1 for the decide key, 0 for a click.
void ConfigInput(int byKeys, HostWindow* window);

int ConfigOnFirstPage();      // open on page 1
int IsConfigSoundPageOpen();  // open on page 2
void RequestConfigRedraw();
// The settings key of the story: the screen at its last page, not at the title.
void OpenSettingsFromGame();

// Every setting back to its default, applied to the running game at once
// (screen mode, font, sound system, music, effects and voice volumes). 1.
int ResetSettings(HostWindow* window);
// Sample n (0-2) of the selected voice character on the sample channel.
void PlayVoiceSample(int n);
// 1 when every character of the group (0, 1, or 2 for all) has its voice
// muted (value non-zero) or on (value 0).
int IsVoiceGroupUniform(int group, int value);
