// What the keyword window and the dictionary share: their picture sets
// (frames composed over the captured scene, an 8-bit hit map, a full-screen
// text slot with its coverage), the blit list of their frames, the text
// layer laid over the picture, their keys and their questions.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/host/kelt_types.h"
#include "platform/input/input_devices.h"
#include "screens/nav_grid.h"
#include "platform/graphics/system_pictures.h"

struct GlossaryPictures {
  const char* picture;  // frames, in slots 923 onward
  const char* masks;    // the frames' masks over the base
  const char* hitMap;   // 8-bit, bytes are item ids
  int textSlot;         // 1280x720
};

// The opening: the scene captured under the screen, its pictures loaded, the
// screen drawn and the transition from what was shown. On a failure what was
// made is freed, the game is taken back (the clock runs again after the
// return transition) and 0 returned; *open is set only on success.
int OpenGlossaryScreen(const GlossaryPictures& set, MaskBuffer* hitMap, AlignedBuffer* layer, u32* open,
                       void (*draw)());
// Frees the frames, the text slot, the hit map and the coverage.
void FreeGlossaryPictures(const GlossaryPictures& set, MaskBuffer* hitMap, AlignedBuffer* layer);

// The hit map's byte under a point: 0 outside the base frame and outside the
// map itself.
i32 GlossaryHitByte(const MaskBuffer& hitMap, i32 x, i32 y);

// Frame 0 over the whole next capture slot, then the given frames (0-based)
// at their placements; frame numbers past those loaded are skipped.
void BlitGlossaryFrames(const int* frames, int count);
// The text slot filled black and its coverage cleared, before new text.
void ClearGlossaryText(int textSlot, AlignedBuffer* layer);
// The text slot laid over the next capture slot: blended through the
// coverage with smoothed text, else copied with its colour key.
void PutGlossaryText(int textSlot, AlignedBuffer* layer);
// Text in 12x24 cells of the game font, colour 15.
void DrawGlossaryText(int textSlot, AlignedBuffer* layer, int x, int y, const char* text);

// The keys of the two screens this frame.
struct GlossaryKeys {
  u32 directions;  // bit 0 up, 1 down, 2 left (Page Up), 3 right (Page Down)
  bool decide;
  bool cancel;
};
GlossaryKeys ReadGlossaryKeys(const InputRecord* keyboard, const InputRecord* pad);
// The key focus moved by this frame's directions over a screen's grid; a
// changed focus is redrawn with the cursor sound.
void MoveGlossaryFocus(const NavGrid& grid, i32* focusItem, NavCell* cell, NavRule allows, u32 directions);

// The title (kind 2) or quit (kind 3) question, asked from either screen
// with no default answer; the cursor glides to it when it shows.
void AskGlossaryQuestion(i32 kind);
// Back to the story: the message drawn again and the return transition.
void LeaveGlossaryToGame();
