// The screen frame: letterbox bands filled black, or a framed picture blended
// through its mask; while a change fades, the bands or the mask are drawn at
// the fade's opacity.
#include "script/stage/screen_frame.h"

#include <cstdio>

#include "platform/files/image_routing.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/graphics/system_pictures.h"

ScreenFrameStateBlock ScreenFrameState;
MaskBuffer ScreenFrameMask;

namespace {

constexpr i32 kW = 1280, kH = 720;
constexpr const char* kStyleNames[kScreenFrameStyles] = {"", "", "sepfrm", "tvfrm"};
constexpr Rect kBands[2] = {{0, 0, 1280, 87}, {0, 633, 1280, 720}};
// Four borders round an opening of columns 18 to 782 and rows 38 to 528. They do not overlap, so
// no pixel is blended twice.
constexpr Rect kTvBorders[4] = {{0, 0, 1280, 38}, {0, 528, 1280, 720}, {0, 38, 18, 528}, {782, 38, 1280, 528}};

void StopClock() {
  TimeCounter& c = ScreenFrameState.fade;
  c.active = 0;
  c.current = 0;
  c.end = 0;
}

void DropPicture() {
  ReleaseSlot(kSlotScreenFrame);
  FreeMaskBuffer(&ScreenFrameMask);
}

// On failure a picture or mask may still be loaded, so the caller must drop both.
int LoadStyle(int style) {
  char file[32];
  snprintf(file, sizeof file, "%s.zel", kStyleNames[style]);
  if (!LoadImageToSlot(file, kSlotScreenFrame, 1, ResolveImageArchive(file), 0)) return 0;
  snprintf(file, sizeof file, "%s.msk", kStyleNames[style]);
  MaskBuffer& m = ScreenFrameMask;
  FreeMaskBuffer(&m);
  if (!LoadMaskBuffer(ResolveImageArchive(file), file, 1, &m.raw, &m.plane, &m.width, &m.height)) return 0;
  i32 w = 0, h = 0;
  // Both are drawn over the whole screen image, so both must be its size.
  return m.width == u32(kW) && m.height == u32(kH) && GetSlotSize(kSlotScreenFrame, &w, &h) && w == kW && h == kH;
}

// The framed picture over rect of the screen image, its mask dimmed to opacity first.
void BlitFramed(const Rect& r, u32 opacity, bool fading) {
  PlaneRegion region{};
  if (fading) DimPlaneRect(&r, &region, u16(opacity), ScreenFrameMask.plane, u32(kW), u32(kH));
  const BlitSize size{r.right - r.left, r.bottom - r.top};
  const Point at{r.left, r.top};
  AlphaBlitBounded(&size, &at, kSlotScreenImage, kSlotScreenImage, kSlotScreenFrame, &at, &at, 0,
                   ScreenFrameMask.plane, size_t(kW) * kH, kAlphaBlitMask);
  // The mask was dimmed in place and has to be put back, or it would grow weaker with each fading
  // frame.
  if (fading) RestorePlaneRect(&region);
}

}  // namespace

int SetScreenFrame(int frame) {
  ScreenFrameStateBlock& s = ScreenFrameState;
  if (frame < 0 || frame >= kScreenFrameStyles) return 0;
  StopClock();
  // Choosing the current style again ends its fade and shows it steady at once.
  if (u32(frame) == s.index) {
    s.fading = 0;
    return 1;
  }
  s.previous = s.index;
  // Cleared first, so that a failed load leaves style 0 selected.
  s.index = 0;
  // The old mask stays: a framed style fades out through it.
  ReleaseSlot(kSlotScreenFrame);
  if (frame >= 2) {
    if (!LoadStyle(frame)) {
      // Nothing half-loaded is left, and no fade of the old style either.
      DropPicture();
      s.fading = 0;
      return 0;
    }
  } else if (!CreateSlotSurface(kSlotScreenFrame, kW, kH)) {
    s.fading = 0;
    return 0;
  }
  s.index = u32(frame);
  // Only arms the fade; StartScreenFrameFade starts its clock. For style 0 that must happen before
  // the next RenderScreenFrame, which would otherwise clear the flag.
  s.fading = 1;
  s.direction = frame != 0 ? 1 : -1;
  return 1;
}

u32 RenderScreenFrame(u32 dtMs) {
  ScreenFrameStateBlock& s = ScreenFrameState;
  if (s.index == 0 && !s.fade.active) {
    s.fading = 0;
    return 0;
  }
  AdvanceCounter(&s.fade, dtMs);
  const bool fadingNow = s.fading && s.fade.active;
  u32 opacity = 255;
  if (fadingNow) opacity = u32(GetCounterProgress(&s.fade) * 255.0);
  // Progress 0.25 gives 63 for a style coming in and 192 for one going out.
  if (fadingNow && s.direction < 0) opacity = 255 - opacity;
  // With style 0 selected, the style before it is drawn while the clock runs, so the old frame can
  // fade out.
  const u32 style = s.index != 0 ? s.index : (s.fade.active ? s.previous : 0);
  switch (style) {
    case 1:
      for (const Rect& band : kBands) {
        if (!fadingNow) {
          FillSlotRectBlack(kSlotScreenImage, &band);
          continue;
        }
        // The band is painted black in the frame slot first, so that it can be blended at the
        // fade's opacity instead of covering the screen outright.
        FillSlotRectBlack(kSlotScreenFrame, &band);
        const BlitSize size{band.right - band.left, band.bottom - band.top};
        const Point at{band.left, band.top};
        AlphaBlit(&size, &at, kSlotScreenImage, kSlotScreenImage, kSlotScreenFrame, &at, &at, opacity, nullptr, 0);
      }
      break;
    case 2:
    case 3:
      if (!ScreenFrameMask.plane) break;
      if (style == 2) {
        BlitFramed(Rect{0, 0, kW, kH}, opacity, fadingNow);
      } else {
        for (const Rect& r : kTvBorders) BlitFramed(r, opacity, fadingNow);
      }
      break;
    default: break;
  }
  // A stopped clock has current and end both at 0; without the test of end, an armed fade would be
  // dropped here before it starts.
  if (s.fading && s.fade.end != 0 && s.fade.current >= s.fade.end) s.fading = 0;
  return 1;
}

void StartScreenFrameFade(u32 durationMs) {
  ScreenFrameStateBlock& s = ScreenFrameState;
  if (!s.fading || s.fade.active) return;
  s.fade = TimeCounter{};
  s.fade.end = durationMs;
  s.fade.started = 1;
  // A duration of 0 leaves the clock stopped, so the next frame shows the new style in full, or
  // nothing for style 0.
  s.fade.active = durationMs != 0;
}

void FollowScreenFrameFade(u32 durationMs) {
  ScreenFrameStateBlock& s = ScreenFrameState;
  // Only the end moves, so a fade at 250 of 1000 ms that is shortened to 500 jumps from a quarter
  // to half.
  if (s.fading && s.fade.active) s.fade.end = durationMs;
}

void FadeOutScreenFrame() { SetScreenFrame(0); }

void ReleaseScreenFrame() {
  DropPicture();
  ScreenFrameState = ScreenFrameStateBlock{};
}
