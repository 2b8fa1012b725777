// What every system screen and dialog shares: the game clock stands still
// while one is open, the scene is captured into the capture slots so the
// screen draws over a still picture, a screen's frames are composed over it,
// dialogs get a filtered backdrop, and the transition leads back into the
// game. Also the clipboard copy of the current line.
#pragma once
#include <string>

#include "platform/files/image_loading.h"
#include "platform/files/zel_format.h"
#include "platform/graphics/slot_table.h"
#include "platform/host/kelt_types.h"

struct HostWindow;

// A screen's frame f (from 1) lives in kSlotScreenFrames.first + f - 1, the
// composed base in the first; the band holds no more.
constexpr u32 kMenuMaxFrames = u32(kSlotScreenFrames.count);

// The frames of the open full-screen picture (in slots 923 onward). Lifetime:
// from a screen's LoadMenuPicture to its close.
struct MenuFramesBlock {
  u32 count;  // frames loaded, at most kMenuMaxFrames
  ZelFrameRecord records[kMenuMaxFrames];
};
extern MenuFramesBlock MenuFrames;

// The clock value the game stopped at; meaningful while GamePaused.
void PauseGameClock();  // nothing when already paused
// Every running start time moves on by the paused time plus extraMs.
void ResumeGameClock(int extraMs);  // nothing unless paused

// The scene composed with time standing still into slot 1 (and the shown
// capture slot): the stage, its overlays and, with withWindow, the windows.
void CaptureSceneForMenu(int applyMos, int withWindow);
// Loads every frame of a screen picture into slots 923 onward with its
// records (as many as the band holds). 1/0.
int LoadMenuPicture(const char* name);
// Composes the screen's base over the captured scene through the masks of
// maskName (each 8-bit, the size of its frame); with single only the base.
// alpha 0-255 scales the base's mask. 1/0.
int LoadMenuFrames(const char* maskName, int single, int alpha);
// The base alone, through a mask already loaded (the size of the base
// frame, else nothing is drawn). 1/0.
int BlendMenuBase(const MaskBuffer& mask, int alpha);
// The backdrop behind the system menu or a yes/no dialog: the scene under
// the "tdfilt" filter (plain with engine variable 992 set) in slot 2028,
// copied into the capture slot the caller's crossfade ends on. Returns that
// slot, 0 without the filter mask.
int CaptureDialogBackdrop();
// The transition from the screen as shown back to the scene.
void ReturnToGame();
// The opening of a full-screen screen, in two halves around the loading of
// its pictures: the screen as shown kept in slot 2040, the clock paused and
// the scene captured; then, once the screen drew itself into the next
// capture slot, the transition from the kept picture to it (opened 1), or
// the kept picture dropped and the clock running again (opened 0).
void BeginScreenOpen();
void FinishScreenOpen(int opened);

// "script<TAB>last voice<TAB>message text<LF>" of the current line, Shift-JIS.
std::string ClipboardText();
void CopyTextToClipboard();
