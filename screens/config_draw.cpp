// Drawing the settings screen: the base and the page's labels, the sample
// windows at the chosen opacities, the buttons, every widget showing its
// value, and the preview of the font and the text speed.
#include <algorithm>
#include <cstring>
#include <string>

#include "message/typewriter.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/glyph_renderer.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/sjis.h"
#include "resources/program_texts.h"
#include "screens/config_screen.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "state/user_settings.h"

namespace {

ConfigScreenStateBlock& S = ConfigScreenState;

// Counted in steps after the sample is complete. StepPreview tests for more than 300, so a hold of
// exactly 300 still waits.
constexpr int kPreviewRestartFrames = 300;
constexpr int kPreviewLineBytes = 28;

const std::string& SampleName() {
  static const std::string s = Utf8ToSjis(kConfigSampleNameUtf8);
  return s;
}
const std::string& SampleText() {
  static const std::string s = Utf8ToSjis(kConfigSampleTextUtf8);
  return s;
}

// Frame n of the screen's pictures sits in the slot n places after the base. Frame 0 is the base
// itself, which DrawConfig copies whole, so the blend helpers accept frames from 1 up.
int FrameSlot(int frame) { return kSlotScreenBase + frame; }

// A rectangle of a frame (in the frame's own coordinates) at the frame's
// placement plus its offset, through the frame's alpha mask.
void BlendFrameRect(int dst, int frame, const Rect& r) {
  if (frame < 1 || frame >= int(S.frameCount)) return;
  const ZelFrameRecord& rec = S.frames[frame];
  const MaskBuffer& m = S.frameMasks[frame];
  if (!m.plane) return;
  // Clipping to the frame keeps the blend inside its picture and mask. A rectangle with left -4
  // starts at 0, and since the target point is taken from the clipped corner, the part that
  // remains is not shifted.
  const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, i32(rec.width)),
               std::min(r.bottom, i32(rec.height))};
  if (c.right <= c.left || c.bottom <= c.top) return;
  const BlitSize size{c.right - c.left, c.bottom - c.top};
  const Point over{c.left, c.top};
  // The same offset is applied in the source and on the screen, so part of a frame lands exactly
  // where it would in the whole frame. DrawSlider relies on this to join its two halves.
  const Point at{rec.x + c.left, rec.y + c.top};
  AlphaBlitBounded(&size, &over, dst, dst, FrameSlot(frame), &at, &at, 255, m.plane, size_t(m.width) * m.height,
                   kAlphaBlitMask);
}

void BlendFrame(int dst, int frame) {
  if (frame < 1 || frame >= int(S.frameCount)) return;
  BlendFrameRect(dst, frame, Rect{0, 0, i32(S.frames[frame].width), i32(S.frames[frame].height)});
}

// A frame at an opacity (1-11 as the window settings count it): its mask is
// dimmed for the one blend and put back.
void BlendFrameAtOpacity(int dst, int frame, u32 setting) {
  if (frame < 1 || frame >= int(S.frameCount)) return;
  MaskBuffer& m = S.frameMasks[frame];
  // Setting 1 gives level 0 and factor 0, 9 gives 8 x 255 / 10 = 204, and 11 gives 255. Values
  // outside 1-11 are clamped first, so a stored 0 cannot wrap below zero.
  const u32 level = std::clamp<u32>(setting, 1, 11) - 1;
  const u16 factor = u16(level * 255 / 10);  // trunc(level x 25.5)
  const Rect all{0, 0, i32(m.width), i32(m.height)};
  PlaneRegion region{};
  // The mask belongs to the screen state and serves later draws too, so the dimming must be undone
  // straight after the blend. Without the restore each redraw would dim an already dimmed mask.
  DimPlaneRect(&all, &region, factor, m.plane, m.width, m.height);
  BlendFrame(dst, frame);
  RestorePlaneRect(&region);
}

// The three frames (normal, focused, current) of a widget and their group.
int OptionFrameBase(const ConfigWidget& w, int* group) {
  // Returns the normal frame; DrawWidget adds 1 for focused and 2 for current. The voice button is
  // tested first because its frames do not depend on the page.
  if (w.kind == kCfgVoiceButton) {
    *group = kCfgGroupVoiceButton;
    return kCfgFrameVoiceButton;
  }
  *group = w.page == 1 ? kCfgGroupOption1 : kCfgGroupOption2;
  return w.page == 1 ? kCfgFrameOption1 : kCfgFrameOption2;
}

// Returns the unfocused "off" frame of a set of four: off, on, focused off, focused on. DrawSlider
// adds 2 for the focus and 1 for the lit part.
int SliderFrameBase(const ConfigWidget& w, int* group) {
  if (w.page == 1) {
    *group = kCfgGroupSlider1;
    return kCfgFrameSlider1;
  }
  *group = w.id == 88 ? kCfgGroupVoiceSlider : kCfgGroupSlider2;
  return w.id == 88 ? kCfgFrameVoiceSlider : kCfgFrameSlider2;
}

void DrawSlider(int dst, const ConfigWidget& w) {
  const u32* value = ConfigSliderValue(w.page, w.id);
  if (!value) return;
  // Page 1 stores 1-11, so 9 lights 8 steps, and a stored 0 is clamped to none. Page 2 stores
  // 0-1000, so 650 lights 6. Capping before the cast keeps a huge value from turning negative.
  const int n = w.page == 1 ? std::clamp<int>(int(std::min<u32>(*value, 11)) - 1, 0, 10)
                            : int(std::min<u32>(*value, 1000) / 100);
  // Every step of a slider has its own id, counted up from w.id, so focus on any one of them
  // highlights the whole slider.
  const bool focused = S.focusItem >= w.id && S.focusItem <= w.id + kCfgSliderSegments;
  int group = 0;
  const int off = SliderFrameBase(w, &group) + (focused ? 2 : 0), on = off + 1;
  const Rect r = ConfigRectInGroup(w, group);
  // The slider is cut at the end of its lit part: the left piece comes from the "on" frame, the
  // right piece from the "off" frame. The tests below leave out an empty piece.
  const int split = r.left + ConfigSliderOnWidth(n);
  if (split > r.left) BlendFrameRect(dst, on, Rect{r.left, r.top, split, r.bottom});
  if (split < r.right) BlendFrameRect(dst, off, Rect{split, r.top, r.right, r.bottom});
}

void DrawWidget(int dst, const ConfigWidget& w) {
  switch (w.kind) {
    case kCfgSlider: DrawSlider(dst, w); return;
    case kCfgToggle: {
      // Id 46 shows SelSkip and the other toggle SelAuto. A toggle uses only the normal and
      // current frames, so focus does not change its picture.
      const u32 on = w.id == 46 ? GameSettings.SelSkip : GameSettings.SelAuto;
      BlendFrameRect(dst, kCfgFrameOption1 + (on ? 2 : 0), ConfigRectInGroup(w, kCfgGroupOption1));
      return;
    }
    case kCfgCharacter: {
      const int c = w.id - 68;
      // The selected character wins over the focus, so a focused and selected one still shows as
      // selected.
      const int frame = kCfgFrameOption2 + (c == S.voiceCharacter ? 2 : S.focusItem == w.id ? 1 : 0);
      BlendFrameRect(dst, frame, ConfigRectInGroup(w, kCfgGroupOption2));
      // The badge marks a character whose voice is not muted. Character mutes start at entry 5, so
      // character 2 reads Mute[7].
      if (!GameSettings.Mute[5 + c]) BlendFrameRect(dst, kCfgFrameVoiceBadge, ConfigRectInGroup(w, kCfgGroupBadge));
      return;
    }
    default: {
      int group = 0;
      const int base = OptionFrameBase(w, &group);
      const int frame = base + (IsConfigWidgetCurrent(w.id) ? 2 : S.focusItem == w.id ? 1 : 0);
      BlendFrameRect(dst, frame, ConfigRectInGroup(w, group));
      return;
    }
  }
}

void DrawButtons(int dst) {
  for (int i = 0; i <= kCfgButtonLast - kCfgButtonFirst; ++i) {
    const int id = kCfgButtonFirst + i;
    // The button of the page being shown is left out: page 0 skips id 101, page 1 skips 102.
    if (id == 101 + S.page) continue;
    // Buttons have two frames each, normal then focused, so button 3 counted from zero uses
    // offsets 6 and 7. At the title, id 107 has a single frame whatever the focus.
    int frame = kCfgFrameButton + 2 * i + (S.focusItem == id ? 1 : 0);
    if (id == 107 && S.atTitle) frame = kCfgFrameBackAtTitle;
    BlendFrame(dst, frame);
  }
}

// The sample text up to byte `limit`, split at its "\n" marks; each line
// keeps at most 28 bytes (never half a double-byte character).
void DrawSampleLines(const std::string& text, size_t limit, int y, const char* face, u8* layer) {
  const std::string shown = text.substr(0, std::min(limit, text.size()));
  size_t pos = 0;
  // Each pass draws one row, then steps over the two bytes of the mark. After the last row pos
  // lies beyond the size and ends the loop. A text ending in a mark gives one more, empty row,
  // which draws nothing.
  for (int row = 0; pos <= shown.size(); ++row) {
    size_t brk = pos;  // walked by characters: a trail byte may be a backslash
    while (brk < shown.size() && !(shown[brk] == '\\' && brk + 1 < shown.size() && shown[brk + 1] == 'n'))
      brk += SjisIsLead(u8(shown[brk])) ? 2 : 1;
    // A lead byte as the last byte would carry brk one past the end.
    brk = std::min(brk, shown.size());
    size_t end = pos;
    while (end < brk) {
      const size_t len = SjisIsLead(u8(shown[end])) ? 2 : 1;
      // After 27 bytes a double-byte character would make 29, so the line stops at 27. The rest of
      // a long line is dropped, not wrapped, because pos continues from the mark.
      if (end + len > brk || end + len - pos > size_t(kPreviewLineBytes)) break;
      end += len;
    }
    if (end > pos) {
      const std::string line = shown.substr(pos, end - pos);
      DrawGlyphString(kSlotSettingsPreview, 0, 327, y + 28 + 28 * row, 12, 24, face, line.c_str(), layer, nullptr);
    }
    pos = brk + 2;
  }
}

void DrawPreview(int dst) {
  u8* layer = SmoothTextEnabled ? S.previewCoverage : nullptr;
  FillSlotColor(kSlotSettingsPreview, 0);
  // The plane is cleared whole because the previous pass may have drawn a longer text.
  if (S.previewCoverage) memset(S.previewCoverage, 0, size_t(kCfgPreviewWidth) * kCfgPreviewHeight);
  char fontName[sizeof GameSettings.FontName];
  // The name is shortened in a copy, since the stored name is still needed as the face it is drawn
  // in.
  SjisCopyBounded(fontName, sizeof fontName, GameSettings.FontName);
  TruncateDbcsString(fontName);
  DrawGlyphString(kSlotSettingsPreview, 0, 26, 198, 10, 20, GameSettings.FontName, fontName, layer, nullptr);
  const char* face = MessageFontFace();
  for (int y : {180, 400}) {
    DrawGlyphString(kSlotSettingsPreview, 0, 327, y, 12, 24, face, SampleName().c_str(), layer, nullptr);
    // The upper sample types itself out and the lower one is always complete. The max keeps a
    // negative count from becoming a huge size.
    const size_t shown = y == 180 ? size_t(std::max(S.previewShown, 0)) : SampleText().size();
    DrawSampleLines(SampleText(), shown, y, face, layer);
  }
  const BlitSize size{kCfgPreviewWidth, kCfgPreviewHeight};
  const Point origin{0, 0};
  const Point at = kCfgPreviewOrigin;
  if (layer) {
    AlphaBlitBounded(&size, &origin, dst, dst, kSlotSettingsPreview, &at, &at, 0, layer,
                     size_t(kCfgPreviewWidth) * kCfgPreviewHeight, kAlphaBlitMask);
  } else {
    // Without a coverage plane the background is dropped by colour, so the key must equal the 0
    // the slot was filled with.
    if (HostSurface* s = GetSlotSurface(kSlotSettingsPreview)) s->colorKey = 0;
    AlphaBlit(&size, &origin, dst, dst, kSlotSettingsPreview, &at, &at, 255, nullptr, kAlphaBlitColorKey);
  }
}

// The typing clock of the upper sample; true when it showed more.
bool StepPreview(int steps) {
  const u32 add = u32(std::max(steps, 0));
  S.previewSteps += add;
  const u32 speed = GetMessageSpeed();
  const std::string& text = SampleText();
  // A complete sample only counts its hold time. The restart empties it and returns true, so the
  // cleared text is drawn at once. At speed 4 the text appears in one go, and it stays put unless
  // InputLocked is set.
  if (S.previewDone) {
    S.previewHold += add;
    if (S.previewHold > u32(kPreviewRestartFrames) && !(speed == 4 && !SystemUiFlags.InputLocked)) {
      S.previewDone = 0;
      S.previewShown = 0;
      S.previewSteps = 0;
      return true;
    }
    return false;
  }
  int chars = 0;
  // Speeds 0-2 show one character after 7, 5 or 3 steps. The count then returns to zero, so 9
  // steps at speed 0 still show one. Speed 3 shows a character per step, and anything higher the
  // whole text.
  switch (speed) {
    case 0: chars = S.previewSteps >= 7 ? 1 : 0; break;
    case 1: chars = S.previewSteps >= 5 ? 1 : 0; break;
    case 2: chars = S.previewSteps >= 3 ? 1 : 0; break;
    case 3: chars = int(add); break;
    default: chars = int(text.size()); break;
  }
  bool changed = false;
  if (chars > 0) {
    // previewShown is a byte offset used as a pointer into the text, so it is clamped first.
    // AdvanceChars turns the character count into bytes.
    const int from = std::clamp(S.previewShown, 0, int(text.size()));
    S.previewShown = from + AdvanceChars(text.c_str() + from, chars);
    S.previewSteps = 0;
    changed = true;
  }
  if (S.previewShown >= int(text.size())) {
    S.previewShown = int(text.size());
    S.previewHold = 0;
    S.previewDone = 1;
  }
  return changed;
}

}  // namespace

u32 DrawConfig(int rawSteps, u32 fullRedraw) {
  if (!ConfigOpen || S.frameCount < u32(kCfgFrameCount)) return 0;
  // The typing clock runs before the redraw test, so it advances even on frames that draw nothing
  // else. On the second page it stands still.
  const bool stepped = S.page == 0 && StepPreview(rawSteps);
  if (!fullRedraw && !ConfigRedraw && !stepped) return 0;
  S.lastFocus = S.focusItem;
  const int dst = int(TransitionState.nextSlot);
  // The picture is composed from back to front: base, page layer, samples or portrait, buttons,
  // widgets, preview. Moving a step earlier lets later ones cover it.
  BlitWholeSlot(dst, kSlotScreenBase);
  BlendFrame(dst, S.page == 0 ? kCfgFrameLayer1 : kCfgFrameLayer2);
  if (S.page == 0) {
    BlendFrameAtOpacity(dst, kCfgFrameMsgSample, GameSettings.MsgAlpha);
    BlendFrame(dst, kCfgFrameMsgOverlay);
    BlendFrameAtOpacity(dst, kCfgFrameLogSample, GameSettings.LogAlpha);
    BlendFrame(dst, kCfgFrameLogOverlay);
  } else {
    BlendFrame(dst, kCfgFramePortrait + std::clamp(S.voiceCharacter, 0, kCfgPortraits - 1));
  }
  DrawButtons(dst);
  // S.page counts from 0, the widget table from 1.
  for (const ConfigWidget& w : kConfigWidgets)
    if (w.page == S.page + 1) DrawWidget(dst, w);
  if (S.page == 0) DrawPreview(dst);
  return 1;
}
