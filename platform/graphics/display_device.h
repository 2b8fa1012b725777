// The display's life cycle (start in a window or in exclusive full screen,
// release, rebuild after a mode change, repair after lost surfaces) and the
// present of each frame.
#pragma once
#include "platform/graphics/display_state.h"

struct HostWindow;  // the main window, as the window code hands it over

// Both read the display settings (VSync; Size_Full for exclusive full screen).
// The back buffer takes the window's client size. With reload every used
// slot is made again and reloaded; without, the slot records are cleared.
int InitDisplayWindowed(HostWindow* hwnd, int reload);                    // 1/0
int InitDisplayFullScreen(HostWindow* hwnd, int bitsPerPixel, int reload);  // 1/0
void ReleaseDisplay();
int ReloadDisplayResources();  // 1/0
int RestoreLostSurfaces();     // 1/0
int PresentFrame(HostWindow* hwnd);  // 1 when the frame was shown
void ClearAndPresent(HostWindow* hwnd);

// The final pass's drawing into the back buffer through the renderer: slot
// `slot` (normally 0, the present texture) as a quad of four corners
// (top-left, top-right, bottom-right, bottom-left, back-buffer pixels, pixel
// centres at whole numbers) showing `source` of the slot at `alpha`. With
// clear the back buffer is first cleared black. Linear filtering. 1/0.
int DrawSlotQuad(int slot, const float cornersXY[8], const Rect* source, float alpha, int clear);
// The same through ScreenFitObject's quad and source rectangle (a stretch fit
// of the back buffer when there is none), on a black back buffer. changed is
// what differs in the slot's picture since its last draw (an empty rectangle
// when nothing does; the caller answers for every write to the slot since),
// or null when that is not known: only the changed part is uploaded, and the
// same quad of an unchanged picture is not drawn again. 1/0.
int DrawSlotThroughScreenFit(int slot, const Rect* changed = nullptr);
// DrawSlotThroughScreenFit of slot's whole picture taken from slot standIn,
// which holds what slot is about to hold (a copy into it still waits), where
// the fit puts the game screen one to one into the back buffer. 0, drawing
// nothing, for any other fit.
int DrawSlotOneToOneFrom(int slot, int standIn);

// The back buffer has a software form (slot -1 of blit lists and fills) and
// the renderer's form (what the final pass draws). Either holds the frame:
// - before reading slot -1's surface, SyncBackBufferFromRenderer copies in
//   what the renderer drew this frame;
// - before writing slot -1's surface yourself, BeginBackBufferWrite does the
//   same and makes the software form the frame's picture.
// Blit lists and fills call them themselves; the present shows the form that
// holds the frame.
void SyncBackBufferFromRenderer();
void BeginBackBufferWrite();

// Start-up makes many pictures that the first frames never show. A deferred
// picture gets its slot at its size and its source record at once, and is
// decoded at the first use of the slot's surface (GetSlotSurface, a
// CreateSlotSurface of the same size, the upload of its texture); until then
// nothing of it is read but its header. 1/0: 0 when the picture cannot be
// found or read, its name does not fit the source record, or the slot cannot
// be made.
int DeferSlotPicture(int slot, const char* archive, const char* name);
// Decodes a deferred picture now (the slot accessors call it); a picture
// that turns out damaged leaves its slot black, with a line on standard error.
void LoadDeferredSlotPicture(int slot);
// Whether a slot's picture waits for its first use.
extern bool SlotPictureDeferred[kSlotCount];
