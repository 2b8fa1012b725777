/*
 * Draws the choice menu onto the screen image, with the newest message in its window behind.
 * DrawChoiceWindow is the per-frame entry: while a fade is active StepChoiceFade blends the rows
 * straight onto the screen, and otherwise ComposeBox builds the box in its own slot, which is
 * copied each frame and rebuilt only when ChoiceMenu.redrawBox is set. The row pictures, masks and
 * text layer must be loaded before any of this. Input code moves the highlight with
 * SetChoiceHighlight and settles it with PickChoice, both working on the shared ChoiceMenu.
 */
#include "message/choice_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "message/backlog.h"
#include "message/bar_buttons.h"
#include "message/message_draw.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/glyph_renderer.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/sjis.h"
#include "platform/graphics/system_pictures.h"
#include "state/system_ui_flags.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "script/vm/choice_menu.h"
#include "script/vm/read_marks.h"

namespace {

constexpr int kCellW = 14, kCellH = 28;
constexpr int kTextTopInRow = 24;
constexpr int kFadeSteps = 20;
constexpr int kTextColourHighlight = 12;
constexpr size_t kLayerBytes = size_t(kChoiceBoxW) * kChoiceBoxH;
// The longest text that fits the box in its cells, cut on a character boundary.
constexpr size_t kMaxTextBytes = size_t(kChoiceBoxW / kCellW);

struct ChoiceImages {
  MaskBuffer masks[3];  // row, highlighted row, chosen row
  AlignedBuffer layer;  // coverage of the choice text, 576x400
};
ChoiceImages Images;

enum { kRowMask, kHoverMask, kChosenMask };

void FreeMask(MaskBuffer* m) {
  std::free(m->raw);
  *m = MaskBuffer{};
}

bool Smooth() { return SmoothTextEnabled != 0; }

// A surface that already has the right size keeps its contents, which lets ComposeBox reuse text
// drawn in an earlier frame.
bool EnsureSlot(int slot) {
  int w = 0, h = 0;
  if (GetSlotSize(slot, &w, &h) && w == kChoiceBoxW && h == kChoiceBoxH) return true;
  ReleaseSlot(slot);
  return CreateSlotSurface(slot, kChoiceBoxW, kChoiceBoxH) == 1;
}

// A rectangle of one slot copied to (x, y) of another.
void CopyRect(int dst, int src, const Rect& from, i32 x, i32 y) {
  const Rect to{x, y, x + (from.right - from.left), y + (from.bottom - from.top)};
  // RunBlitList is given no count, so the second entry with dstSlot -2 marks the end of the list.
  BlitCommand list[2]{};
  list[0] = BlitCommand{dst, src, &from, &to, 0};
  list[1].dstSlot = -2;
  RunBlitList(list);
}

void ClearText() {
  FillSlotColor(kSlotChoiceText, 0);
  if (Images.layer.data) std::memset(Images.layer.data, 0, kLayerBytes);
}

// Shown record k's index in the menu, walking the enabled records.
template <typename Fn>
void ForShown(Fn fn) {
  // k counts only enabled records, so a disabled one leaves no gap. With records 0, 2 and 3
  // enabled the first top is (400 - 3 * 74) / 2 = 89, and the rows lie at 89, 169 and 249.
  u32 k = 0;
  for (int i = 0; i < kChoiceItems && i < ChoiceMenu.count; ++i) {
    if (!ChoiceMenu.items[i].enabled) continue;
    fn(i, ChoiceRowTop(ChoiceMenu.enabledCount, k));
    ++k;
  }
}

u32 TextColour(const ChoiceRecord& r) {
  if (r.hover) return kTextColourHighlight;
  return GameSettings.TextColor && IsRead(r.messageId, 0) ? 1 : 0;
}

void DrawRowText(const ChoiceRecord& r, i32 rowTop) {
  char text[kMaxTextBytes + 1];
  const size_t n = SjisCopyBounded(text, sizeof text, r.label);
  // Each byte takes a cell of 14 pixels, so 576 pixels hold 41 bytes. A label of 10 bytes starts
  // at 288 - 7 * 10 = 218, and one of 41 bytes at 1, still inside the box.
  const int x = kChoiceBoxW / 2 - int(kCellW / 2 * n);
  DrawGlyphString(kSlotChoiceText, int(TextColour(r)), x, rowTop + kTextTopInRow, kCellW, kCellH, MessageFontFace(),
                  text, Smooth() ? Images.layer.data : nullptr, nullptr);
}

// The text surface over dst through the coverage layer, or keyed when text is flat.
void BlendTextRect(int dst, const Rect& from, i32 dstX, i32 dstY) {
  BlitSize size{from.right - from.left, from.bottom - from.top};
  Point over{from.left, from.top}, at{dstX, dstY};
  if (Smooth() && Images.layer.data) {
    AlphaBlitBounded(&size, &over, dst, dst, kSlotChoiceText, &at, &at, 0, Images.layer.data, kLayerBytes,
                     kAlphaBlitMask);
  } else if (HostSurface* s = GetSlotSurface(kSlotChoiceText)) {
    // ClearText fills the text surface with colour 0, so keying on it lets the box show through
    // around the flat glyphs.
    s->colorKey = 0;
    AlphaBlit(&size, &over, dst, dst, kSlotChoiceText, &at, &at, 255, nullptr, kAlphaBlitColorKey);
  }
}

void ComposeBox(bool redrawText) {
  // When a slot can't be made, redrawBox stays set, and DrawChoiceWindow tries again on the next
  // frame.
  if (!EnsureSlot(kSlotChoiceBox) || !EnsureSlot(kSlotChoiceText)) return;
  if (redrawText) ClearText();
  const Rect to{0, 0, kChoiceBoxW, kChoiceBoxH};
  // The scene goes in first, then the row pictures, and last the text of all rows in one blend,
  // since each layer is blended over what is already in the box.
  CopyRect(kSlotChoiceBox, kSlotScreenImage,
           Rect{kChoiceBoxX, kChoiceBoxY, kChoiceBoxX + kChoiceBoxW, kChoiceBoxY + kChoiceBoxH}, 0, 0);
  const Rect row{0, 0, kChoiceBoxW, kChoiceRowH};
  ForShown([&](int i, i32 top) {
    const ChoiceRecord& r = ChoiceMenu.items[i];
    if (r.hover) BlendMasked(kSlotChoiceBox, 0, top, kSlotChoiceHighlight, row, Images.masks[kHoverMask], 255);
    else BlendMasked(kSlotChoiceBox, 0, top, kSlotChoiceNormal, row, Images.masks[kRowMask], 255);
    if (redrawText) DrawRowText(r, top);
  });
  BlendTextRect(kSlotChoiceBox, to, 0, 0);
  ChoiceMenu.redrawBox = 0;
}

// The message behind the choices, drawn whole from the newest backlog entry.
void DrawMessageBehind() {
  BacklogEntry* e = NewestBacklogEntry();
  if (!e || e->isChoice) return;
  // The backlog entry itself is recoloured: all its colour indices take the colour chosen in the
  // settings before the message is drawn from it.
  if (ChoiceMenu.redrawMessage) {
    const u32 c = GameSettings.TextColor ? 1 : 0;
    e->textColour = c;
    std::memset(e->colourIndex, int(c), sizeof e->colourIndex);
    DrawAdvMessageFromBacklog(*e);
    ChoiceMenu.redrawMessage = 0;
  }
  i32 wx, wy;
  GetMessageWindowPos(&wx, &wy);
  CopyRect(kSlotScreenImage, kSlotAdvComposite, Rect{0, 0, kWindowWidth, kWindowHeight}, wx, wy);
}

}  // namespace

namespace {
// The row pictures of a load under way (see BeginChoiceWindowImages).
char PictureNames[3][32];
SlotPictureJob PictureJobs[3];
}  // namespace

int BeginChoiceWindowImages(int skin) {
  // This also waits for the jobs of an earlier load, which must end before PictureJobs and
  // PictureNames are written again.
  FreeChoiceWindowImages();
  static const int slots[3] = {kSlotChoiceNormal, kSlotChoiceHighlight, kSlotChoiceChosen};
  for (int k = 0; k < 3; ++k) {
    // The names are kept outside the function because the picture jobs may still be running after
    // it returns.
    char* name = PictureNames[k];
    // Skin 2 gives SelWnd20.zel, SelWnd21.zel and SelWnd22.zel for the normal, highlighted and
    // chosen row.
    std::snprintf(name, sizeof PictureNames[k], "SelWnd%d%d.zel", skin, k);
    const char* archive = ResolveImageArchive(name);
    ZelFrameRecord record;
    u32 bits = 0;
    if (!ReadZelFrameInfo(name, archive, &record, &bits, 1, 0) ||
        !StartSlotPictureJob(&PictureJobs[k], name, archive, 1, slots[k], record, 1))
      return FreeChoiceWindowImages(), 0;
    char maskName[32];
    std::snprintf(maskName, sizeof maskName, "SelWnd%d%d.msk", skin, k);
    MaskBuffer& m = Images.masks[k];
    if (!LoadMaskBuffer(ResolveImageArchive(maskName), maskName, 1, &m.raw, &m.plane, &m.width, &m.height) ||
        m.width < u32(kChoiceBoxW) || m.height < u32(kChoiceRowH))
      return FreeChoiceWindowImages(), 0;
  }
  if (!AllocAlignedBuffer(&Images.layer, kLayerBytes, true)) return FreeChoiceWindowImages(), 0;
  return 1;
}

int EndChoiceWindowImages() {
  bool ok = true;
  // Every started job is finished even after one has failed; the images are freed only after that.
  for (SlotPictureJob& job : PictureJobs)
    if (job.started && !FinishSlotPictureJob(&job)) ok = false;
  if (!ok) FreeChoiceWindowImages();
  return ok ? 1 : 0;
}

int LoadChoiceWindowImages(int skin) { return BeginChoiceWindowImages(skin) && EndChoiceWindowImages(); }

void FreeChoiceWindowImages() {
  for (SlotPictureJob& job : PictureJobs) FinishSlotPictureJob(&job);  // no worker writes on past this
  for (MaskBuffer& m : Images.masks) FreeMask(&m);
  FreeAlignedBuffer(&Images.layer);
}

void StartChoiceFade() {
  // While effects or messages are being skipped no fade is started, so DrawChoiceWindow can show
  // the composed box at once.
  if (EffectsSkipped() || MessageState.skip || MessageState.readSkip) return;
  ChoiceFadeState = ChoiceFadeStateBlock{1, 1, 1};
}

void StepChoiceFade(int steps) {
  ChoiceFadeStateBlock& f = ChoiceFadeState;
  // A counter of 5 gives 0.25, which is alpha 63 when fading in; fading out it becomes 0.75, alpha
  // 191.
  double p = f.counter * 0.05;
  if (!f.fadingIn) p = 1.0 - p;
  p = std::clamp(p, 0.0, 1.0);
  const MaskBuffer& rowMask = Images.masks[kRowMask];
  const Rect row{0, 0, kChoiceBoxW, kChoiceRowH};
  // Wipes the labels of the whole menu, so that the text surface holds only the chosen one, drawn
  // again in the loop.
  if (!f.fadingIn && EnsureSlot(kSlotChoiceText)) ClearText();
  ForShown([&](int i, i32 top) {
    const ChoiceRecord& r = ChoiceMenu.items[i];
    // On the way out the row whose hover is still set is the chosen one: it stays at full strength
    // with its label, while the other rows fade as bare pictures.
    if (!f.fadingIn && r.hover) {
      BlendMasked(kSlotScreenImage, kChoiceBoxX, kChoiceBoxY + top, kSlotChoiceChosen, row, Images.masks[kChosenMask],
                  255);
      DrawRowText(r, top);
      BlendTextRect(kSlotScreenImage, Rect{0, top, kChoiceBoxW, top + kChoiceRowH}, kChoiceBoxX, kChoiceBoxY + top);
    } else {
      BlendMasked(kSlotScreenImage, kChoiceBoxX, kChoiceBoxY + top, kSlotChoiceNormal, row, rowMask, u32(p * 255));
    }
  });
  // The counter moves on after drawing: at one step a frame, 20 draws the last stage and 21 ends
  // the fade. Negative steps count as 0.
  f.counter += u32(std::max(steps, 0));
  if (f.counter > u32(kFadeSteps)) f.active = 0;
}

void DrawChoiceWindow(int steps, u32 redrawBox, u32 redrawMessage) {
  (void)redrawMessage;
  const bool fadeRan = ChoiceFadeState.active != 0;
  if (fadeRan) {
    StepChoiceFade(steps);
    const BacklogEntry* e = NewestBacklogEntry();
    if (!MessageWindowState.visible && ChoiceMenu.open && e && !e->isChoice) ShowMessageWindow();
  }
  if (ChoiceMenu.open && !MessageState.hiddenByUser) {
    // Read again because StepChoiceFade may just have ended the fade; the composed box then
    // appears in this same frame instead of one frame late.
    const bool fading = ChoiceFadeState.active != 0;
    if (ChoiceMenu.redrawBox && !fading) ComposeBox(redrawBox != 0);
    if (!fading) CopyRect(kSlotScreenImage, kSlotChoiceBox, Rect{0, 0, kChoiceBoxW, kChoiceBoxH}, kChoiceBoxX, kChoiceBoxY);
    if (!MessageWindowState.animating) DrawMessageBehind();
    // The bar belongs to the window behind the menu: without a shown window
    // (before the first message, or hidden by the player) it is not drawn.
    if (MessageWindowState.visible && !MessageWindowState.animating) {
      i32 wx, wy;
      GetMessageWindowPos(&wx, &wy);
      // The buttons are drawn straight onto the screen image, so this has to follow
      // DrawMessageBehind, which copies the window there and would cover them.
      UpdateBarButtons(wx, wy);
    }
    AdvanceBarButtonCounters(u32(std::max(steps, 0)) * 15);
  } else if (fadeRan && !ChoiceMenu.open && !MessageState.active) {
    // The rows fading out after a choice, with no message drawn that would
    // move the bar on: its fades keep time here.
    AdvanceBarButtonCounters(u32(std::max(steps, 0)) * 15);
  }
}

u32 ChoiceEnabledMask() {
  // Bits stand for menu indices, not for shown rows: choices 0 and 2 enabled give 5.
  u32 mask = 0;
  for (int i = 0; i < kChoiceItems && i < ChoiceMenu.count; ++i)
    if (ChoiceMenu.items[i].enabled) mask |= 1u << i;
  return mask;
}

i32 ChoiceHighlight() {
  for (int i = 0; i < kChoiceItems && i < ChoiceMenu.count; ++i)
    if (ChoiceMenu.items[i].enabled && ChoiceMenu.items[i].hover) return i;
  return -1;
}

void SetChoiceHighlight(i32 choice) {
  // Goes over all records whatever the menu's count, so no old highlight remains; -1 matches none
  // and clears it.
  for (int i = 0; i < kChoiceItems; ++i) ChoiceMenu.items[i].hover = i == choice ? 1 : 0;
  ChoiceMenu.redrawBox = 1;
}

int PickChoice(i32 choice) {
  if (!ChoiceMenu.open || choice < 0 || choice >= kChoiceItems || choice >= ChoiceMenu.count ||
      !ChoiceMenu.items[choice].enabled)
    return 0;
  RecordBacklog(kBacklogChoice, nullptr, choice, 0, 0);
  if (!SelectChoice(choice, MainWindow)) return 0;
  // The menu closes only after SelectChoice has succeeded. The hover flags are not touched here,
  // since the fade-out finds the chosen row by them.
  ChoiceMenu.open = 0;
  MessageState.active = 0;
  return 1;
}

int ChoiceWindowFading() { return ChoiceFadeState.active ? 1 : 0; }
