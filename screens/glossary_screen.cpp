/*
 * Opens, draws and closes a full-screen picture screen whose frames sit in the shared MenuFrames
 * table and whose text sits in a slot of its own. Opening keeps a copy of the old screen, loads
 * the pictures, lets the caller's draw function compose the new one and starts a transition
 * between them. A redraw must lay the frames first and the text after them, since the base frame
 * covers the whole next slot. Hit map, coverage layer and focus belong to the caller; the frame
 * table, transition slots and UI flags are global.
 */
#include "screens/glossary_screen.h"

#include <cstdio>
#include <cstring>

#include "message/message_draw.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/glyph_renderer.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_surface.h"
#include "platform/input/cursor.h"
#include "screens/input_routing.h"
#include "screens/input_routing_actions.h"
#include "screens/screen_framework.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/transitions.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 720;
// One coverage byte per pixel: 1280 * 720 = 921600.
constexpr size_t kLayerBytes = size_t(kScreenW) * kScreenH;
constexpr Rect kFullRect{0, 0, kScreenW, kScreenH};
constexpr i32 kMenuTransitionKind = 142;
constexpr u32 kMenuTransitionMs = 300;


bool LoadHitMap(const char* name, MaskBuffer* hit) {
  return LoadMaskBuffer(ResolveImageArchive(name), name, 1, &hit->raw, &hit->plane, &hit->width, &hit->height) != 0;
}

// Controller page buttons act with the repeat of the directions.
bool PadRepeated(const InputRecord* pad, int bit, int entry) {
  // A held button acts only while its repeat entry is clear, so the entry's expiry is what lets it
  // act again.
  return (pad->held & PadBit(bit)) && !KeyHoldTable[entry].held;
}

}  // namespace

int OpenGlossaryScreen(const GlossaryPictures& set, MaskBuffer* hitMap, AlignedBuffer* layer, u32* open,
                       void (*draw)()) {
  CreateSlotSurface(kSlotMenuCapture, kScreenW, kScreenH);
  // Copied before the scene capture and the draw, because the transition below needs the screen as
  // the player last saw it.
  BlitWholeSlot(kSlotMenuCapture, kSlotScreenImage);
  PauseGameClock();
  CaptureSceneForMenu(0, 0);
  // The chain stops at the first failure, so the clean-up below can meet a set that is only partly
  // loaded.
  if (!LoadMenuPicture(set.picture) || !LoadMenuFrames(set.masks, 0, 255) || !LoadHitMap(set.hitMap, hitMap) ||
      !CreateSlotSurface(set.textSlot, kScreenW, kScreenH) || !AllocAlignedBuffer(layer, kLayerBytes, true)) {
    fprintf(stderr, "keltivane: the screen %s (%s, %s) cannot be shown\n", set.picture, set.masks, set.hitMap);
    FreeGlossaryPictures(set, hitMap, layer);
    ReleaseSlot(kSlotMenuCapture);
    LeaveGlossaryToGame();
    return 0;
  }
  *open = 1;
  SystemUiFlags.MenuFullRedraw = 1;
  draw();
  // The old screen goes back into the shown slot as the transition's starting picture; after that
  // the copy is no longer needed.
  BlitWholeSlot(int(TransitionState.shownSlot), kSlotMenuCapture);
  StartTransition(kMenuTransitionKind, kMenuTransitionMs);
  ReleaseSlot(kSlotMenuCapture);
  return 1;
}

void FreeGlossaryPictures(const GlossaryPictures& set, MaskBuffer* hitMap, AlignedBuffer* layer) {
  for (u32 f = 0; f < MenuFrames.count; ++f) ReleaseSlot(kSlotScreenBase + int(f));
  // With the count at zero, hit tests return 0 and frame drawing returns early, so neither touches
  // the released slots.
  MenuFrames.count = 0;
  ReleaseSlot(set.textSlot);
  FreeMaskBuffer(hitMap);
  FreeAlignedBuffer(layer);
}

i32 GlossaryHitByte(const MaskBuffer& hitMap, i32 x, i32 y) {
  if (MenuFrames.count == 0 || !hitMap.plane || x < 0 || y < 0) return 0;
  // Negative points are already refused, so the casts to unsigned below cannot turn them into
  // large coordinates.
  const ZelFrameRecord& base = MenuFrames.records[0];
  // The map is read with its own size, whatever the picture's.
  if (u32(x) >= base.width || u32(y) >= base.height || u32(x) >= hitMap.width || u32(y) >= hitMap.height) return 0;
  // Rows are as wide as the map: in one 1280 wide, the point (5, 2) reads byte 2 * 1280 + 5 =
  // 2565.
  return hitMap.plane[size_t(y) * hitMap.width + size_t(x)];
}

void BlitGlossaryFrames(const int* frames, int count) {
  if (MenuFrames.count == 0) return;
  const int next = int(TransitionState.nextSlot);
  // The blit list keeps pointers into these vectors, so they get their full size here and must not
  // grow before the list has run. Entry 0 is the base and frames[i] uses entry i + 1; a skipped
  // frame leaves its entry unused.
  std::vector<Rect> from(size_t(count) + 1), to(size_t(count) + 1);
  std::vector<BlitCommand> list;
  from[0] = kFullRect;
  to[0] = kFullRect;
  list.push_back({next, kSlotScreenBase, &from[0], &to[0], 0});
  for (int i = 0; i < count; ++i) {
    const int f = frames[i];
    // Frame 0 is skipped too, as the base is already in the list.
    if (f <= 0 || u32(f) >= MenuFrames.count) continue;
    const ZelFrameRecord& r = MenuFrames.records[f];
    from[size_t(i) + 1] = Rect{0, 0, i32(r.width), i32(r.height)};
    to[size_t(i) + 1] = Rect{r.x, r.y, r.x + i32(r.width), r.y + i32(r.height)};
    list.push_back({next, kSlotScreenBase + f, &from[size_t(i) + 1], &to[size_t(i) + 1], 0});
  }
  list.push_back({kEndOfBlitList, 0, nullptr, nullptr, 0});
  RunBlitList(list.data());
}

void ClearGlossaryText(int textSlot, AlignedBuffer* layer) {
  FillSlotColor(textSlot, 0);
  // Old coverage would otherwise still blend where the previous text stood.
  if (layer->data) memset(layer->data, 0, kLayerBytes);
}

void PutGlossaryText(int textSlot, AlignedBuffer* layer) {
  const int next = int(TransitionState.nextSlot);
  const BlitSize size{kScreenW, kScreenH};
  const Point origin{0, 0};
  if (SmoothTextEnabled && layer->data) {
    AlphaBlitBounded(&size, &origin, next, next, textSlot, &origin, &origin, 255, layer->data, kLayerBytes,
                     kAlphaBlitMask);
    return;
  }
  HostSurface* text = GetSlotSurface(textSlot);
  if (!text) return;
  // Key 0 matches the fill of ClearGlossaryText, so untouched pixels let the picture through.
  text->colorKey = 0;
  AlphaBlit(&size, &origin, next, next, textSlot, &origin, &origin, 255, nullptr, kAlphaBlitColorKey);
}

void DrawGlossaryText(int textSlot, AlignedBuffer* layer, int x, int y, const char* text) {
  DrawGlyphString(textSlot, 15, x, y, 12, 24, MessageFontFace(), text, layer->data, nullptr);
}

GlossaryKeys ReadGlossaryKeys(const InputRecord* kb, const InputRecord* pad) {
  GlossaryKeys k{};
  k.directions = RepeatedDirections(kb, pad);
  // Page Up and Down step like Left and Right; so do the controller's page
  // buttons (bits 8 and 9, entries 8 and 9 of the repeat table).
  if ((kb->pressed & kKeyBitPageUp) || PadRepeated(pad, 8, 8)) k.directions |= 4u;
  // The keyboard's page keys act once per press, while the controller's repeat when held.
  if ((kb->pressed & kKeyBitPageDown) || PadRepeated(pad, 9, 9)) k.directions |= 8u;
  k.decide = (kb->pressed & kKeyBitReturn) || (pad->pressed & PadBit(4));
  k.cancel = (kb->pressed & kKeyBitSpace) || (pad->pressed & (PadBit(5) | PadBit(7)));
  return k;
}

void MoveGlossaryFocus(const NavGrid& grid, i32* focusItem, NavCell* cell, NavRule allows, u32 directions) {
  i32 to = *focusItem;
  // One direction acts per call, in the order up, down, left, right: a value of 5 (up and left)
  // moves up only.
  if (directions & 1u) to = NavGridUp(&grid, cell, *focusItem, allows, allows);
  else if (directions & 2u) to = NavGridDown(&grid, cell, *focusItem, allows);
  else if (directions & 4u) to = NavGridLeft(&grid, cell, *focusItem, allows);
  else if (directions & 8u) to = NavGridRight(&grid, cell, *focusItem, allows);
  // A move that ends on the same item causes no redraw and no sound.
  if (to == *focusItem) return;
  *focusItem = to;
  SystemUiFlags.MenuRedraw = 1;
  PlaySystemSound(kSoundCursor);
}

void AskGlossaryQuestion(i32 kind) {
  if (kind == kYesNoTitle) SystemUiFlags.Title = 1;
  else SystemUiFlags.Quit = 1;
  AskYesNo(kind, true);
}

void LeaveGlossaryToGame() {
  RenderMessageText(0);
  ReturnToGame();
}
