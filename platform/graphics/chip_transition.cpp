/*
 * Plays a change from one captured picture to another, with a fading yes/no box on top, composed
 * frame by frame in the present slot. StartChipTransition captures both pictures and starts a
 * counter. UpdateChipEffects then runs once a frame: it advances the counters, draws, and tears
 * the chips down when time is up. Drawing is tried on the processor first and falls back to a
 * render target that is read back into the slot. The state lives in ChipManagerObject, apart from
 * that target, which is kept between frames.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/graphics/chip_frame_soft.h"
#include "platform/graphics/chips.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_surface.h"
#include "screens/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "script/stage/stage_waits.h"

namespace {

constexpr i32 kScreenW = 1280, kScreenH = 720;
constexpr u32 kYesNoFadeInMs = 600;
constexpr u32 kYesNoFadeOutMs = 320;
constexpr i32 kYesNoX = 404, kYesNoY = 133;
constexpr double kPi = 3.14159265358979323846;

// The picture the chip frame is drawn into before it goes to the present slot.
HostTexture* ChipTarget = nullptr;

// A length of 0 leaves the counter inactive with end at 0, which UpdateChipEffects recognises as a
// transition to finish on its first frame.
void StartOneShot(TimeCounter* c, u32 endMs) {
  memset(c, 0, sizeof *c);
  c->end = endMs;
  c->active = endMs != 0 ? 1 : 0;
}

float Snap(float v) { return std::trunc(v) - 0.5f; }

// The present slot (slot 0) as the chip frame needs it: 32 bits, at least
// the screen's size.
HostSurface* PresentSurface() {
  HostSurface* s0 = GetSlotSurface(kSlotPresent);
  if (!s0 || s0->width < kScreenW || s0->height < kScreenH || s0->bitsPerPixel != 32) {
    CreateSlotSurface(kSlotPresent, kScreenW, kScreenH);
    // Looked up again because the old pointer may be null or describe the surface that was too
    // small.
    s0 = GetSlotSurface(kSlotPresent);
  }
  return s0;
}

Chip*& Slot(ChipManager* m, int n) { return m->slots[n]; }

}  // namespace

namespace {

// The render target the frame is drawn on, made again when it was lost; null
// (nothing drawn) when it cannot be made current.
HostTexture* BeginChipTarget() {
  if (ChipTarget && HostTextureIsLost(ChipTarget)) {
    HostDestroyTexture(ChipTarget);
    ChipTarget = nullptr;
  }
  if (!ChipTarget) ChipTarget = HostCreateTexture(kScreenW, kScreenH, 1);
  // A failed creation leaves ChipTarget null, so the next frame tries again.
  if (!ChipTarget || !HostSetRenderTarget(ChipTarget)) return nullptr;
  return ChipTarget;
}

// The drawn target read back into the present slot.
void EndChipTarget() {
  HostSurface* s0 = PresentSurface();
  if (s0 && s0->bitsPerPixel == 32 && s0->pixels) {
    const Rect all{0, 0, kScreenW, kScreenH};
    HostReadTargetPixels(&all, reinterpret_cast<u32*>(s0->pixels), s0->pitch);
    HostMarkSurfaceWritten(s0, all);
  }
  HostSetRenderTarget(nullptr);
}

}  // namespace

// Draws from back to front, since the pieces are blended: the new picture, the shards of the old
// one, then the box.
void DrawChipFrameWholeOnRenderer(ChipManager* m) {
  if (!BeginChipTarget()) return;
  HostClearTarget(0);
  DrawChip(m, m->slots[kChipSlotTransitionTo], 0, 0, 1.0f);
  // Once the counter reaches its end the shards are dropped, even those still partly visible, and
  // the new picture stands alone.
  if (m->transition.active && m->transition.current < m->transition.end && m->effectId == kChipEffectShatter)
    DrawShatterEffect(m->slots[kChipSlotTransitionFrom], float(GetCounterProgress(&m->transition)));
  DrawYesNoChips(m);
  EndChipTarget();
}

void DrawChipFrameOnRenderer(ChipManager* m) {
  // Where the processor draws the renderer's own pixels, it draws the
  // pictures, and the renderer only lays the yes/no box over them.
  HostSurface* s0 = PresentSurface();
  if (!DrawChipPiecesSoft(m, s0)) return DrawChipFrameWholeOnRenderer(m);
  if (!ChipYesNoBoxLoaded(m)) return;
  if (!BeginChipTarget()) return;
  // The fourth byte goes up as it stands: the box's blend does not read the
  // target's alpha, and the read-back clears it.
  const Rect all{0, 0, kScreenW, kScreenH};
  // The finished pictures become the target's background, so the box has something to blend over
  // and the read-back returns the whole frame.
  HostUploadArgb(ChipTarget, &all, reinterpret_cast<const u32*>(s0->pixels), s0->pitch);
  DrawYesNoChips(m);
  EndChipTarget();
}

void ReleaseChipTarget() {
  HostDestroyTexture(ChipTarget);
  ChipTarget = nullptr;
}

u32 IsChipTransitionRunning() { return ChipManagerObject && ChipManagerObject->running ? 1 : 0; }

void StartChipTransition(u32 effectId, u32 durationMs, const HostSurface* fromSurface, const HostSurface* toSurface,
                         int bitsPerPixel) {
  ChipManager* m = ChipManagerObject;
  // A call during a running transition is ignored, so its chips and counter are not replaced
  // halfway.
  if (!m || m->running) return;
  m->effectId = effectId;
  StartOneShot(&m->transition, durationMs);
  m->done = 0;
  m->running = kChipRunning;
  // The pixels are copied into the chips, so the caller's surfaces may change once this returns.
  Slot(m, kChipSlotTransitionFrom) = CreateChipFromSurface(Slot(m, kChipSlotTransitionFrom), fromSurface, bitsPerPixel);
  Slot(m, kChipSlotTransitionTo) = CreateChipFromSurface(Slot(m, kChipSlotTransitionTo), toSurface, bitsPerPixel);
}

void UpdateChipEffects(u32 elapsedMs) {
  ChipManager* m = ChipManagerObject;
  if (!m) return;
  // A long stall cannot skip the effect: a frame of 400 ms counts as 90.
  const u32 dt = std::min(elapsedMs, kChipFrameCapMs);
  if (m->yesNoFade.active) AdvanceCounter(&m->yesNoFade, dt);
  if (m->transition.active) {
    AdvanceCounter(&m->transition, dt);
    if (m->transition.end != 0 && m->transition.current >= m->transition.end) m->done = 1;
  } else if (m->running && m->transition.end == 0) {
    m->done = 1;  // a transition of no length is over at its first frame
  }
  // The software renderer's frame is drawn here on the processor, with the
  // same pixels and without the render target and its read-back.
  if (HostRendererIsOpen() && !DrawChipFrameSoft(m, PresentSurface())) DrawChipFrameOnRenderer(m);
  // Ending waits while the dialog is open, because the teardown frees the box's chips too. done
  // stays 1 meanwhile, so the first update after it closes finishes the job.
  if (m->done && !YesNoOpen) {
    m->done = 0;
    m->running = 0;
    TransitionState.on = 0;
    ExchangeCaptureSlots();
    FreeYesNoChips(m);
    FreeAllChips(m);
  }
}

// Cuts the tile into 4x4 squares of 64 pixels, each split into two triangles that fly outwards,
// spin, grow and fade. Positions are in picture coordinates, texture coordinates in texels of this
// tile.
void BuildShatterTile(const Chip* chip, u32 column, u32 row, float progress, HostVertex out[kShatterVerticesPerTile]) {
  const float cx = float(chip->width) * 0.5f, cy = float(chip->height) * 0.5f;
  const float radius = std::sqrt(cx * cx + cy * cy);
  const float tx = float(column * kChipTileSide), ty = float(row * kChipTileSide);
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const float x0 = tx + 64.0f * j, y0 = ty + 64.0f * i;
      const float u0 = 64.0f * j, v0 = 64.0f * i;
      // Corners: top-left, top-right, bottom-right, bottom-left.
      const float px[4] = {x0, x0 + 64, x0 + 64, x0}, py[4] = {y0, y0, y0 + 64, y0 + 64};
      const float pu[4] = {u0, u0 + 64, u0 + 64, u0}, pv[4] = {v0, v0, v0 + 64, v0 + 64};
      const int triangles[2][3] = {{0, 1, 3}, {1, 2, 3}};  // A, then B
      for (int k = 0; k < 2; ++k) {
        const int* tri = triangles[k];
        const float dx = px[tri[1]] - cx, dy = py[tri[1]] - cy;
        const float d = radius > 0 ? std::sqrt(dx * dx + dy * dy) / radius : 0.0f;
        // Triangles start later the farther they lie from the centre. In a 1280x720 picture the
        // radius is about 734; a corner at that distance has d = 1, stays still until progress 0.5
        // and reaches only t = 0.5 at the end, while one at the centre has t equal to progress.
        const float t = std::max(progress - 0.5f * d, 0.0f);
        const float alpha = float(int((1.0f - t) * 255.0f)) / 255.0f;
        // The flight grows with the grid: with 5 columns, a corner 64 pixels right of the centre
        // moves 160 pixels at t = 0.5.
        const float moveX = dx * float(chip->columns) * t, moveY = dy * float(chip->rows) * t;
        // The two triangles of a square turn in opposite directions, one full turn at t = 1.
        const double angle = (k == 0 ? -1.0 : 1.0) * double(t) * 2.0 * kPi;
        const float c = float(std::cos(angle)), s = float(std::sin(angle)), scale = 1.0f + 0.25f * t;
        // Rotation and scaling are about the triangle's first corner. At t = 0 they change
        // nothing, so the pieces lie exactly where DrawChip would put the tile.
        const float pivotX = Snap(px[tri[0]] + moveX), pivotY = Snap(py[tri[0]] + moveY);
        for (int v = 0; v < 3; ++v) {
          const float x = Snap(px[tri[v]] + moveX) - pivotX, y = Snap(py[tri[v]] + moveY) - pivotY;
          out[n++] = HostVertex{pivotX + (x * c - y * s) * scale, pivotY + (x * s + y * c) * scale, pu[tri[v]],
                                pv[tri[v]], alpha};
        }
      }
    }
  }
}

void DrawShatterEffect(const Chip* chip, float progress) {
  if (!chip || !chip->tiles) return;
  HostVertex vertices[kShatterVerticesPerTile];
  for (u32 r = 0; r < chip->rows; ++r) {
    for (u32 c = 0; c < chip->columns; ++c) {
      HostTexture* t = chip->tiles[r * chip->columns + c];
      if (!t) continue;
      HostSetTextureFilter(t, 1);
      BuildShatterTile(chip, c, r, progress, vertices);
      HostDrawTriangles(t, vertices, kShatterVerticesPerTile, nullptr, 0, kHostBlendAlpha);
    }
  }
}

int LoadYesNoChips(i32 boxVariant, int skipFade) {
  ChipManager* m = ChipManagerObject;
  if (!m || !HostRendererIsOpen()) return 0;
  // Filled slots are kept and only empty ones are loaded. A chip that failed also stays in its
  // slot, so later calls return 0 until FreeYesNoChips empties it.
  if (!Slot(m, kChipSlotYesNoFilter)) Slot(m, kChipSlotYesNoFilter) = LoadChip(nullptr, "tdfilt.zom", 0);
  if (!Slot(m, kChipSlotYesNoFilter) || Slot(m, kChipSlotYesNoFilter)->status != kChipOk) return 0;
  char name[32];
  snprintf(name, sizeof name, "YesNo%d.zom", int(boxVariant));
  for (int k = 0; k < 5; ++k) {
    // Frames 0 to 4 go into five consecutive slots, so the slot order must match the frame order
    // in the file.
    Chip*& c = Slot(m, kChipSlotYesNoBox + k);
    if (!c) c = LoadChip(nullptr, name, u32(k));
    if (!c || c->status != kChipOk) return 0;
  }
  m->yesNoDirection = 1;
  if (!skipFade) StartOneShot(&m->yesNoFade, kYesNoFadeInMs);
  return 1;
}

void DrawYesNoChips(ChipManager* m) {
  if (!m || !Slot(m, kChipSlotYesNoYes) || !Slot(m, kChipSlotYesNoNo)) return;
  float alpha = 1.0f;
  if (m->yesNoFade.active) {
    const float p = float(GetCounterProgress(&m->yesNoFade));
    alpha = m->yesNoDirection < 0 ? 1.0f - p : p;
  } else if (m->yesNoDirection < 0) {
    // The fade-out has run its course, so drawing itself frees the chips; pointers to them taken
    // before this call must not be used after it.
    FreeYesNoChips(m);
    return;
  }
  DrawChipFullScreen3D(m, Slot(m, kChipSlotYesNoFilter), alpha);
  DrawChip(m, Slot(m, kChipSlotYesNoBox), kYesNoX, kYesNoY, alpha);
  const i32 selection = YesNoSelection();
  for (int b = 0; b < 2; ++b) {
    // Selection 0 highlights yes and 1 highlights no; another value leaves both plain.
    const Chip* c = Slot(m, selection == b ? kChipSlotYesNoYesSelected + b : kChipSlotYesNoYes + b);
    if (c) DrawChip(m, c, kYesNoX + c->x, kYesNoY + c->y, alpha);
  }
}

void StartYesNoChipFadeOut() {
  ChipManager* m = ChipManagerObject;
  if (!m) return;
  // The chips must outlive this call, as they are still drawn while alpha falls from 1 to 0.
  m->yesNoDirection = -1;
  StartOneShot(&m->yesNoFade, kYesNoFadeOutMs);
}

void FreeYesNoChips(ChipManager* m) {
  if (!m) return;
  // Relies on the box's slots being contiguous, with the filter last. Null slots let
  // LoadYesNoChips load afresh.
  for (int n = kChipSlotYesNoBox; n <= kChipSlotYesNoFilter; ++n) {
    FreeChip(m->slots[n]);
    m->slots[n] = nullptr;
  }
}
