#include "script/stage/stage_damage.h"

#include <algorithm>

#include "platform/graphics/display_state.h"
#include "platform/graphics/surface_slots.h"
#include "script/stage/depth_picture.h"
#include "script/stage/fog.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_variables.h"

namespace {

constexpr Rect kScreen{0, 0, 1280, 720};

// What decides how sprite k looks on the plain stage. Pointers only name the
// surfaces and masks: a picture or transform written again shows in its
// damage record, and a new surface counts as written all over.
struct SpriteKey {
  bool drawn;
  const HostSurface* picture;
  const HostSurface* transformed;  // null unless the sprite is scaled or turned
  const u8* mask;
  u32 maskWidth, maskHeight;
  Rect source;
  Rect area;  // where it lands on the screen (empty when not drawn)
  u32 additive;
  bool rebuilt;  // its transform is made again in this composition

  bool SameAs(const SpriteKey& o) const {
    auto same = [](const Rect& a, const Rect& b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    return drawn == o.drawn && picture == o.picture && transformed == o.transformed && mask == o.mask &&
           maskWidth == o.maskWidth && maskHeight == o.maskHeight && same(source, o.source) && same(area, o.area) &&
           additive == o.additive;
  }
};

struct StageKey {
  bool plain;
  const HostSurface* background;
  Rect backgroundSource;
  // The depth picture, when it is drawn.
  const HostSurface* depth;
  const u8* depthMask;
  i32 depthAt;
  SpriteKey sprite[kSpritePlaneCount];
};

constexpr int kChangesMax = 2 * kSpritePlaneCount;
struct Changes {
  u64 composition;
  bool whole;
  int count;
  Rect rects[kChangesMax];
};

struct CaptureRecord {
  const HostSurface* surface;
  u64 composition;  // 0: none
};

u64 Compositions = 0;
StageKey Last{};
StageKey Current{};
Changes History[2]{};  // by composition number modulo 2
CaptureRecord Captures[2]{};
// The difference between the two capture slots after the last composition,
// when it is known.
struct {
  bool on;
  const HostSurface* shown;
  const HostSurface* other;
  int count;
  Rect rects[kChangesMax];
} Told{};

bool Empty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

Rect Clip(const Rect& r) {
  return Rect{std::max(r.left, kScreen.left), std::max(r.top, kScreen.top), std::min(r.right, kScreen.right),
              std::min(r.bottom, kScreen.bottom)};
}

bool Written(const HostSurface* s) { return s && !Empty(HostSurfaceDamage(s, kDamageStage)); }

int CaptureIndex(int slot) {
  if (slot == kSlotCaptureFirst) return 0;
  if (slot == kSlotCaptureSecond) return 1;
  return -1;
}

// Nothing but the background, the depth picture and sprites through their
// masks: no fade, crossfade, animated background, noise, fog, extras, view,
// filter or zoom (each reads the clock, random numbers or pictures not
// tracked here). An animated sprite counts as changed in every composition.
bool PlainStage(u32 applyMos) {
  const StagePlane& bg = StagePlanes[0];
  if (applyMos || !BackgroundIsOneScreenWindow() || IsFogActive() || ViewState.on) return false;
  if (PlaneMotionState.on && bg.motionOn && bg.motionEndAction != 0) return false;
  const i32 filter = GetScriptVarSigned(kVarFilterMode);
  if ((filter >= 1 && filter <= 7) || GetScriptVarSigned(kVarZoom) > 1000) return false;
  for (int k = 0; k < kSpritePlaneCount; ++k) {
    const StagePlane& p = StagePlanes[k + 1];
    if (PlaneExtras[k].on) return false;
    if (!p.present) continue;
    if (p.toneMode == 18 || p.toneMode == 19 || p.toneMode == 20) return false;
    if (PlaneMotionState.on && p.motionOn && p.motionEndAction != 0) return false;
  }
  return true;
}

SpriteKey MakeSpriteKey(int k) {
  const StagePlane& p = StagePlanes[k + 1];
  SpriteKey key{};
  key.picture = SlotSurfaceAsIs(PlanePictureSlot(k + 1));
  key.drawn = p.present && key.picture && p.srcRect.right > 0 && p.srcRect.bottom > 0;
  if (!key.drawn) return key;
  key.source = p.srcRect;
  key.additive = p.additive;
  if (p.transformOn) {
    key.drawn = p.boundsValid != 0;
    key.transformed = SlotSurfaceAsIs(kSlotSpriteTransform.first + k);
    key.mask = PlaneTransformMasks[k + 1].plane;
    key.rebuilt = key.drawn && (p.transformDirty || p.animated);
    if (key.drawn) key.area = Clip(p.transformBounds);
  } else {
    const MaskBuffer& m = PlaneMasks[k + 1];
    key.mask = m.plane;
    key.maskWidth = m.width;
    key.maskHeight = m.height;
    key.area = Clip(Rect{p.dstRect.left, p.dstRect.top, p.dstRect.left + (p.srcRect.right - p.srcRect.left),
                         p.dstRect.top + (p.srcRect.bottom - p.srcRect.top)});
    key.rebuilt = p.animated != 0;
  }
  if (Empty(key.area)) key.area = Rect{0, 0, 0, 0};
  return key;
}

void Add(Rect* rects, int* count, int max, const Rect& r, bool* full) {
  if (Empty(r)) return;
  for (int i = 0; i < *count; ++i) {
    const Rect& o = rects[i];
    if (r.left >= o.left && r.top >= o.top && r.right <= o.right && r.bottom <= o.bottom) return;
  }
  if (*count >= max) {
    *full = true;
    return;
  }
  rects[(*count)++] = r;
}

// As Add, keeping the rectangles apart: the parts of r that no rectangle
// holds yet are added. A sprite drawn twice where two parts overlapped would
// blend over itself.
void AddApart(Rect* rects, int* count, int max, const Rect& r, bool* full) {
  Rect pieces[4 * kStageClipMax + 4];
  int n = 0;
  if (!Empty(r)) pieces[n++] = r;
  for (int i = 0; i < *count && n > 0; ++i) {
    const Rect& o = rects[i];
    Rect kept[4 * kStageClipMax + 4];
    int m = 0;
    for (int j = 0; j < n; ++j) {
      const Rect& p = pieces[j];
      if (p.right <= o.left || p.left >= o.right || p.bottom <= o.top || p.top >= o.bottom) {
        kept[m++] = p;
        continue;
      }
      // Above, below, then left and right of o within p's rows.
      const i32 top = std::max(p.top, o.top), bottom = std::min(p.bottom, o.bottom);
      if (p.top < o.top) kept[m++] = Rect{p.left, p.top, p.right, o.top};
      if (p.bottom > o.bottom) kept[m++] = Rect{p.left, o.bottom, p.right, p.bottom};
      if (p.left < o.left) kept[m++] = Rect{p.left, top, o.left, bottom};
      if (p.right > o.right) kept[m++] = Rect{o.right, top, p.right, bottom};
      if (m > 4 * kStageClipMax) {
        *full = true;
        return;
      }
    }
    std::copy(kept, kept + m, pieces);
    n = m;
  }
  if (*count + n > max) {
    *full = true;
    return;
  }
  std::copy(pieces, pieces + n, rects + *count);
  *count += n;
}

// Where the composition about to be made differs from the one before.
Changes ChangesSinceLast(u64 composition) {
  Changes c{};
  c.composition = composition;
  const bool bgSame = Current.background == Last.background &&
                      Current.backgroundSource.left == Last.backgroundSource.left &&
                      Current.backgroundSource.top == Last.backgroundSource.top && !Written(Current.background) &&
                      Current.depth == Last.depth && Current.depthMask == Last.depthMask &&
                      Current.depthAt == Last.depthAt && !Written(Current.depth);
  c.whole = !(Current.plain && Last.plain && bgSame);
  if (c.whole) return c;
  for (int k = 0; k < kSpritePlaneCount; ++k) {
    const SpriteKey& now = Current.sprite[k];
    const SpriteKey& was = Last.sprite[k];
    const bool changed = !now.SameAs(was) || now.rebuilt ||
                         (now.drawn && (Written(now.picture) || Written(now.transformed)));
    if (!changed) continue;
    Add(c.rects, &c.count, kChangesMax, was.area, &c.whole);
    Add(c.rects, &c.count, kChangesMax, now.area, &c.whole);
  }
  return c;
}

}  // namespace

const Rect* StageDrawClip = nullptr;
int StageDrawClipCount = 0;

void SetStageDrawClip(const Rect* rects, int count) {
  StageDrawClip = count >= 0 ? rects : nullptr;
  StageDrawClipCount = StageDrawClip ? count : 0;
}

bool BackgroundIsOneScreenWindow() {
  const StagePlane& bg = StagePlanes[0];
  if (!bg.present || bg.animated || bg.transformOn) return false;
  const HostSurface* pic = SlotSurfaceAsIs(kSlotBackground);
  const Rect& s = bg.srcRect;
  return pic && s.left >= 0 && s.top >= 0 && s.right <= pic->width && s.bottom <= pic->height &&
         s.right - s.left == 1280 && s.bottom - s.top == 720 && bg.dstRect.left == 0 && bg.dstRect.top == 0 &&
         bg.dstRect.right == 1280 && bg.dstRect.bottom == 720;
}

bool BeginStageComposition(int next, u32 applyMos, StageClip* clip) {
  const u64 composition = ++Compositions;
  Current = StageKey{};
  Current.plain = PlainStage(applyMos);
  if (Current.plain) {
    Current.background = SlotSurfaceAsIs(kSlotBackground);
    Current.backgroundSource = StagePlanes[0].srcRect;
    if (DepthPicture.on && DepthPictureMask.plane) {
      Current.depth = SlotSurfaceAsIs(kSlotDepthPicture);
      Current.depthMask = DepthPictureMask.plane;
      Current.depthAt = DepthPicture.depth == 6 ? -1 : DepthPicture.depth;
    }
    for (int k = 0; k < kSpritePlaneCount; ++k) Current.sprite[k] = MakeSpriteKey(k);
  }
  Changes& changes = History[composition % 2];
  changes = ChangesSinceLast(composition);
  clip->count = 0;
  const int at = CaptureIndex(next);
  if (!Current.plain || at < 0) return false;
  // The slot holds the composition it last got, and what was written over it
  // since: what changed after that is drawn again.
  const CaptureRecord& held = Captures[at];
  const HostSurface* target = SlotSurfaceAsIs(next);
  if (!target || held.surface != target || held.composition == 0 || held.composition + 2 < composition) return false;
  bool full = false;
  for (u64 j = held.composition + 1; j <= composition && !full; ++j) {
    const Changes& h = History[j % 2];
    if (h.composition != j || h.whole) return false;
    for (int i = 0; i < h.count; ++i) AddApart(clip->rects, &clip->count, kStageClipMax, h.rects[i], &full);
  }
  AddApart(clip->rects, &clip->count, kStageClipMax, Clip(HostSurfaceDamage(target, kDamageStage)), &full);
  if (full) return false;
  // Past half the screen, drawing it all again costs about the same.
  i64 pixels = 0;
  for (int i = 0; i < clip->count; ++i)
    pixels += i64(clip->rects[i].right - clip->rects[i].left) * (clip->rects[i].bottom - clip->rects[i].top);
  return pixels * 2 < i64(1280) * 720;
}

void EndStageComposition(int next) {
  const u64 composition = Compositions;
  HostSurface* target = SlotSurfaceAsIs(next);
  HostClearSurfaceDamage(target, kDamageStage);
  HostClearSurfaceDamage(SlotSurfaceAsIs(kSlotBackground), kDamageStage);
  HostClearSurfaceDamage(SlotSurfaceAsIs(kSlotDepthPicture), kDamageStage);
  for (int k = 0; k < kSpritePlaneCount; ++k) {
    HostClearSurfaceDamage(SlotSurfaceAsIs(PlanePictureSlot(k + 1)), kDamageStage);
    HostClearSurfaceDamage(SlotSurfaceAsIs(kSlotSpriteTransform.first + k), kDamageStage);
  }
  Last = Current;
  Told.on = false;
  const int at = CaptureIndex(next);
  if (at < 0) return;
  Captures[at] = CaptureRecord{target, composition};
  const Changes& changes = History[composition % 2];
  const CaptureRecord& other = Captures[1 - at];
  const HostSurface* otherSurface = SlotSurfaceAsIs(at == 0 ? kSlotCaptureSecond : kSlotCaptureFirst);
  if (changes.whole || !target || !otherSurface || other.surface != otherSurface ||
      other.composition + 1 != composition || Written(otherSurface))
    return;
  Told.on = true;
  Told.shown = target;
  Told.other = otherSurface;
  Told.count = changes.count;
  std::copy(changes.rects, changes.rects + changes.count, Told.rects);
}

int CaptureSlotDifference(int shown, int other, Rect* rects, int max) {
  const HostSurface* s = SlotSurfaceAsIs(shown);
  const HostSurface* o = SlotSurfaceAsIs(other);
  if (!Told.on || !rects || !s || !o || s != Told.shown || o != Told.other || Told.count > max || Written(s) ||
      Written(o))
    return -1;
  std::copy(Told.rects, Told.rects + Told.count, rects);
  return Told.count;
}

void ResetStageDamage() {
  Compositions = 0;
  Last = StageKey{};
  Current = StageKey{};
  for (Changes& h : History) h = Changes{};
  for (CaptureRecord& c : Captures) c = CaptureRecord{};
  Told.on = false;
}
