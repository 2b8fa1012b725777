// What of the stage picture changed between compositions. On a plain stage
// (a background and sprites drawn through their masks, nothing that fades,
// filters, animates or draws noise) the picture is a function of a few
// records: the background's place, and per sprite its picture, mask, place and
// transform. Between two such compositions only the sprites whose records or
// pictures changed differ, inside their old and new places. The capture slot
// composed into then needs drawing again only there (it still holds the
// picture of two compositions ago), and the screen image, equal to the other
// capture slot, only needs those places compared.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kStageClipMax = 32;
struct StageClip {
  int count;  // rectangles of the screen to draw again, none overlapping
  Rect rects[kStageClipMax];
};

// The background is one 1280x720 window of its picture drawn onto the whole
// screen: no fill, no frame of an animation, no transform.
bool BackgroundIsOneScreenWindow();

// Called by ComposeStage before anything is drawn or a transform started.
// true when only clip's rectangles of slot next are to be drawn again (none
// at all when count is 0); false when the whole picture is composed.
bool BeginStageComposition(int next, u32 applyMos, StageClip* clip);
// Called once the composition into next is complete.
void EndStageComposition(int next);
// Where capture slot shown can differ from capture slot other: shown was
// composed last, right after other, and neither was written since. Fills at
// most max rectangles and returns their count; -1 when that is not known.
int CaptureSlotDifference(int shown, int other, Rect* rects, int max);
// While the composer draws only parts of the screen: those parts (null and
// any count: the whole screen). The caller keeps rects alive meanwhile.
void SetStageDrawClip(const Rect* rects, int count);
extern const Rect* StageDrawClip;
extern int StageDrawClipCount;

// The stage's drawing of the w x h block at (x, y) of the screen, as
// fn(left, top, right, bottom) over the parts of it to draw: the block
// itself, or its pieces inside the clip. Each pixel of the stage's drawing
// depends only on its own place, so a piece drawn alone comes out as in the
// whole.
template <class Fn>
void ForStageDrawParts(i32 x, i32 y, i32 w, i32 h, Fn&& fn) {
  if (!StageDrawClip) {
    fn(x, y, x + w, y + h);
    return;
  }
  for (int i = 0; i < StageDrawClipCount; ++i) {
    const Rect& c = StageDrawClip[i];
    const i32 l = x > c.left ? x : c.left, t = y > c.top ? y : c.top;
    const i32 r = i64(x) + w < c.right ? x + w : c.right, b = i64(y) + h < c.bottom ? y + h : c.bottom;
    if (l < r && t < b) fn(l, t, r, b);
  }
}

// Forgets every record: the next composition draws the whole picture.
void ResetStageDamage();
