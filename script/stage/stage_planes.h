// The seven stage planes (0 the background, 1-6 sprites, plane 1 in front),
// their extra pictures and the stage globals. The records are written byte
// for byte into slot save files, so their layout is a file format: the
// pointer-sized fields are u32 words written as 0 and ignored on load, and the
// live buffers sit beside the records.
// Cleared by the game start-up and the return to the title; replaced whole
// by a slot-save load.
#pragma once
#include <cstddef>

#include "platform/files/image_loading.h"
#include "platform/graphics/slot_table.h"
#include "platform/host/kelt_types.h"

constexpr int kPlaneCount = 7;
constexpr int kSpritePlaneCount = 6;
static_assert(kPlaneCount == kSlotPlaneBands && kSpritePlaneCount == kSlotSpriteWork.count &&
              kSpritePlaneCount == kSlotSpriteTransform.count && kSpritePlaneCount == kSlotPlaneExtra.count);

// A sprite number (0-5) that a script or a save names.
inline bool SpriteOk(i32 v) { return v >= 0 && v < kSpritePlaneCount; }

struct StagePlane {
  u32 pictureChanged;    // a picture was loaded; cleared when a message shows or an effect starts
  u32 present;           // the plane is drawn
  u32 animated;          // the picture comes from an animation (frames in the plane's slots)
  u32 additive;          // sprite drawn with additive blending besides its mask
  u32 overlayBits;       // overlay frames applied on load
  Rect srcRect;          // plane 0: the 1280x720 window into the background; sprites {0, 0, w, h}
  Rect dstRect;          // where the picture lands on the stage
  u32 alphaRaw;          // placeholder; live mask in PlaneMasks
  u32 alphaPlane;        // placeholder
  u32 fillColour;        // 0x00BBGGRR, plane 0 only: the stage colour while plane 0 is absent
  char name[16];         // picture name without extension, NUL-terminated
  u32 toneMode;          // 18, 19 and 20 also select extra drawing
  u32 filterKind;        // 0 sharpen, 1 blur
  u32 filterStrength;    // accumulated strength; 0 unfiltered
  i32 motionEndAction;   // effect A: 0 none, 1 fade in, -1 fade out to black, -2 to white
  u32 motionOn;
  u32 motionQuake;       // 1 quake, 0 move
  i32 motionDirection;   // -1, 0, +1; kept in saves only
  i16 motionDx;          // distance, or quake amplitude (pixels)
  i16 motionDy;
  Rect motionBase;       // rectangle at the start of the motion
  u32 motionDurationMs;
  u32 motionFadeMs;      // length of the end action's fade
  u32 motionDelayMs;     // this plane's delay after the effect's start
  u32 reserved0;
  double xScale;         // 1.0 unscaled
  double yScale;
  double angle;          // degrees
  u32 transformOn;       // scale or rotation differs from the identity
  i32 tweenEndAction;    // as motionEndAction, for effect B
  u32 transformDirty;    // the transformed picture must be rebuilt
  u32 boundsValid;       // transformSource and transformBounds hold a visible result
  Rect transformSource;  // part of the composed picture that is scaled
  Rect transformBounds;  // where the transformed picture lands, clipped to the screen
  u32 transformAlphaRaw;    // placeholder; live mask in PlaneTransformMasks
  u32 transformAlphaPlane;  // placeholder
  double rotateSourceCentre[2];  // rotation centre in the source picture
  double rotateTargetCentre[2];  // rotation centre in the transformed picture
  u32 tweenOn;
  u32 reserved1;
  double tweenFromX;
  double tweenToX;
  double tweenFromY;
  double tweenToY;
  i32 tweenCentreStart[2];  // ZoomCentre at the tween's start (plane 0)
  u32 tweenDurationMs;
  u32 tweenFadeMs;          // plane-0 crossfade under effect B
  u32 tweenDelayMs;
  i32 tweenAngleDirection;  // non-zero turns by +span, zero by -span
  double tweenStartAngle;   // degrees
  double tweenAngleSpan;    // degrees
};
static_assert(sizeof(StagePlane) == 336);
static_assert(offsetof(StagePlane, srcRect) == 20);
static_assert(offsetof(StagePlane, alphaRaw) == 52);
static_assert(offsetof(StagePlane, name) == 64);
static_assert(offsetof(StagePlane, motionDx) == 108);
static_assert(offsetof(StagePlane, motionBase) == 112);
static_assert(offsetof(StagePlane, xScale) == 144);
static_assert(offsetof(StagePlane, transformOn) == 168);
static_assert(offsetof(StagePlane, transformSource) == 184);
static_assert(offsetof(StagePlane, transformAlphaRaw) == 216);
static_assert(offsetof(StagePlane, rotateSourceCentre) == 224);
static_assert(offsetof(StagePlane, tweenOn) == 256);
static_assert(offsetof(StagePlane, tweenFromX) == 264);
static_assert(offsetof(StagePlane, tweenCentreStart) == 296);
static_assert(offsetof(StagePlane, tweenAngleDirection) == 316);
static_assert(offsetof(StagePlane, tweenStartAngle) == 320);

// A picture of one sprite plane drawn beside it (44 bytes, saved raw).
struct PlaneExtra {
  u32 on;
  u32 width;
  u32 height;
  i32 xOffset;   // from the plane's dstRect left
  i32 yOffset;   // from the plane's dstRect top
  u32 maskRaw;   // placeholder; live mask in PlaneExtraMasks
  u32 maskPlane; // placeholder
  char name[16];
};
static_assert(sizeof(PlaneExtra) == 44);
static_assert(offsetof(PlaneExtra, name) == 28);

extern StagePlane StagePlanes[kPlaneCount];
extern PlaneExtra PlaneExtras[kSpritePlaneCount];
extern MaskBuffer PlaneMasks[kPlaneCount];           // sprite masks (".msk" of the picture)
extern MaskBuffer PlaneTransformMasks[kPlaneCount];  // masks of the scaled or turned sprites
extern MaskBuffer PlaneExtraMasks[kSpritePlaneCount];
// Mask of the chat window picture (slot 1983) that sprites of tone modes 19
// and 20 are framed with; loaded by the game start-up.
extern MaskBuffer ChatWindowMask;

// Stage globals, saved in slot files.
extern Point PlaneScaleCentre;  // centre shared by sprites scaled with the anchor
extern Point ZoomCentre;        // current centre of the background zoom (640, 360 after a load)
extern Point ZoomTarget;        // where effect B moves the zoom centre
extern u32 PlaneScaleAnchor;    // 1: sprites scale about PlaneScaleCentre
extern u32 PlaneToneModes[kSpritePlaneCount];

// Live masks are MaskBuffers owned by their record: freed (raw) when replaced or cleared.
void FreePlaneMask(MaskBuffer* mask);
// Allocates a zeroed mask of width x height; 0 when memory runs out.
int AllocPlaneMask(MaskBuffer* mask, u32 width, u32 height);

// Composes the stage into the next capture slot (TransitionState.nextSlot);
// callers exchange the capture slots afterwards. applyMos lays the
// background's ".mos" mask over it in white.
void ComposeStage(u32 applyMos);

// Zeroes the seven planes and the extras (both scales 1.0), frees their
// masks and resets the stage globals.
void ResetStagePlanes();
