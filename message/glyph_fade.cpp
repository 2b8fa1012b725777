/*
 * Fades freshly drawn glyph rectangles in, or out when their id is negative, by dimming the text's
 * coverage layer for the length of one blend. AddGlyphFade queues a rectangle at step 16,
 * AdvanceGlyphFades counts it down to 1, and DrawGlyphFades makes the final undimmed blend and
 * sets it to 0. Both walks go from the newest entry back and stop at the first one already done,
 * so entries must finish in the order they were added.
 */
#include "message/glyph_fade.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/surface_slots.h"
#include "state/user_settings.h"

GlyphFadeQueueBlock GlyphFadeQueue;
u32 GlyphFadeSkip;

namespace {

constexpr u32 kStartStep = 16;
constexpr u32 kBlinkMs = 500;
u32 BlinkMs;  // position in the cursor's endless 500 ms blink

u32 StepDivisor(u32 speedMode) { return speedMode == 0 ? 3 : speedMode == 1 ? 2 : 1; }

bool Intersect(const Rect& a, const Rect& b, Rect* out) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  return out->left < out->right && out->top < out->bottom;
}

void BlendThroughLayer(const Rect& r, int dst, int base, int text, const u8* layer, size_t layerBytes) {
  int tw = 0, th = 0;
  if (!GetSlotSize(text, &tw, &th)) return;
  BlitSize size{r.right - r.left, r.bottom - r.top};
  Point at{r.left, r.top};
  AlphaBlitBounded(&size, &at, dst, base, text, &at, &at, 0, layer, layerBytes, kAlphaBlitMask);
}

void DrawCursor(int i, int dst) {
  const Rect& r = GlyphFadeQueue.rect[i];
  const i32 w = GlyphFadeQueue.cursorSize[i][0];
  const i32 h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  int cw = 0, ch = 0;
  if (!GetSlotSize(kSlotTextCursor, &cw, &ch) || cw != w || ch != h) {
    ReleaseSlot(kSlotTextCursor);
    if (!CreateSlotSurface(kSlotTextCursor, w, h)) return;
  }
  FillSlotColor(kSlotTextCursor, GlyphFadeQueue.colour[i]);
  BlitSize size{w, h};
  Point src{0, 0}, at{r.right, r.top};
  // The opacity climbs with BlinkMs and drops back at the wrap: 250 of 500 ms give 127.
  const u32 opacity = u32(double(BlinkMs) / kBlinkMs * 255.0);
  AlphaBlit(&size, &src, dst, dst, kSlotTextCursor, &at, &at, opacity, nullptr, 0);
}

}  // namespace

void ClearGlyphFades() {
  GlyphFadeQueue.count = 0;
  GlyphFadeSkip = 0;
}

int AddGlyphFade(const Rect* rect, int flushA, int flushB, i32 id, u32 cursorFlag, i32 cursorW, i32 cursorH,
                 u32 colour, int fullScreenClip) {
  GlyphFadeQueueBlock& q = GlyphFadeQueue;
  if (q.count < 0 || q.count >= kGlyphFadeEntries) return 0;
  const u32 speed = GetMessageSpeed();
  if (flushA || flushB || speed >= 4) {
    // A flush or a speed of 4 and up queues nothing; it takes the running entries to step 1, so
    // that the next draw completes them.
    for (int i = q.count - 1; i >= 0 && q.step[i] > 1; --i) q.step[i] = 1;
    return 1;
  }
  const Rect clip = fullScreenClip ? Rect{0, 0, 1280, 720} : Rect{0, 0, 1280, 224};
  Rect r;
  if (!rect || !Intersect(*rect, clip, &r)) return 0;
  // The speed belongs to the whole queue, so a new entry also changes the pace of those still
  // fading.
  q.speedMode = speed;
  const int i = q.count++;
  q.step[i] = kStartStep;
  q.rect[i] = r;
  q.id[i] = id;
  q.cursorFlag[i] = cursorFlag;
  q.colour[i] = colour;
  q.cursorSize[i][0] = cursorW;
  q.cursorSize[i][1] = cursorH;
  q.elapsed[i] = 0;
  return 1;
}

void AdvanceGlyphFades(int steps, u32 elapsedMs) {
  GlyphFadeQueueBlock& q = GlyphFadeQueue;
  const u32 d = StepDivisor(q.speedMode);
  for (int i = std::min(q.count, kGlyphFadeEntries) - 1; i >= 0 && q.step[i] > 1; --i) {
    q.elapsed[i] += u32(std::max(steps, 0));
    if (q.elapsed[i] < d) continue;
    // Whole multiples of the divisor become steps and the rest is carried over: at speed 0, 7
    // elapsed steps take 16 down to 14 and leave 1.
    const u32 drop = q.elapsed[i] / d;
    q.elapsed[i] %= d;
    // Stops at 1, since 0 means already drawn and the final blend would be missed.
    q.step[i] = q.step[i] > drop + 1 ? q.step[i] - drop : 1;
  }
  BlinkMs = (BlinkMs + elapsedMs) % kBlinkMs;
}

int DrawGlyphFades(int dstSlot, int baseSlot, int textSlot, u8* layer) {
  GlyphFadeQueueBlock& q = GlyphFadeQueue;
  int tw = 0, th = 0;
  if (!layer || !GetSlotSize(textSlot, &tw, &th)) return 0;
  const size_t layerBytes = size_t(tw) * size_t(th);
  int pageEndDone = 0;
  const int newest = std::min(q.count, kGlyphFadeEntries) - 1;
  for (int i = newest; i >= 0 && q.step[i] != 0; --i) {
    const Rect& r = q.rect[i];
    if (q.step[i] > 1 && !GlyphFadeSkip) {
      const u32 s = q.step[i];
      u16 high, low;
      // Fading in, step 16 ramps between 0 and 16 and step 15 between 16 and 32, so each step
      // starts where the last one ended. A negative id runs the same ramp downwards from 256.
      if (q.id[i] >= 0) {
        high = u16(256 - 16 * (s - 1));
        low = u16(256 - 16 * s);
      } else {
        high = u16(16 * s);
        low = u16(16 * (s - 1));
      }
      PlaneRegion region{};
      DimPlaneRectRamp(&r, &region, high, layer, u32(tw), u32(th), 1, low);
      BlendThroughLayer(r, dstSlot, baseSlot, textSlot, layer, layerBytes);
      // The layer must get its full coverage back after the blend, or the next frame would dim
      // values that are already dimmed.
      RestorePlaneRect(&region);
      if (i == newest && q.cursorFlag[i] && q.id[i] >= 0) DrawCursor(i, dstSlot);
      continue;
    }
    BlendThroughLayer(r, dstSlot, baseSlot, textSlot, layer, layerBytes);
    q.step[i] = 0;
    if (q.id[i] < 0) pageEndDone = 1;
  }
  return pageEndDone;
}

bool IsGlyphFadePending() {
  // Step 1 still counts as pending, because its final blend has yet to be drawn.
  for (int i = std::min(GlyphFadeQueue.count, kGlyphFadeEntries) - 1; i >= 0; --i)
    if (GlyphFadeQueue.step[i] != 0) return true;
  return false;
}
