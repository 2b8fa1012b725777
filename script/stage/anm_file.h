// The ".anm" file of plane animations and the block it is decoded into: a
// 13-byte picture name, then 100 sequences of a loop word and 100 entries of
// frame, duration and fade. The block, with the sequences' running state, is
// also what a slot save holds after each plane's record.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/files/zel_format.h"
#include "platform/host/kelt_types.h"

constexpr int kAnimSequences = 100;
constexpr int kAnimEntries = 100;
constexpr int kAnimMaxFrames = 100;  // frame slots of one plane
constexpr u32 kAnimEndMarker = 0xFFFFFFFFu;
constexpr size_t kAnmFileBytes = 13 + size_t(kAnimSequences) * (4 + kAnimEntries * 12);
static_assert(kAnmFileBytes == 120413);

struct AnimSequence {
  u32 loop;
  u32 frame[kAnimEntries];        // 0 shows no frame; the end marker ends the list
  u32 durationMs[kAnimEntries];
  u32 fadePercent[kAnimEntries];  // part of the entry's time it crossfades in (plane 0)
};
static_assert(sizeof(AnimSequence) == 1204);

struct AnimSequenceState {
  u32 frameCount;     // entries before the first end marker
  u32 currentFrame;   // entry shown
  double fade;        // 1.0 fully shown
  u32 restarted;      // a looping sequence started again
  u32 active;
  u32 running;        // the script waits while any sequence has it
  u32 stopRequested;  // a looping sequence ends at its next wrap
  u32 heldAtEnd;      // ended; keeps its last frame
  u32 startTime;      // ms clock at the start
};
static_assert(sizeof(AnimSequenceState) == 40);
static_assert(offsetof(AnimSequenceState, restarted) == 16);
static_assert(offsetof(AnimSequenceState, startTime) == 36);

struct PlaneAnimBlock {
  char name[16];  // picture name (13 bytes from the file)
  AnimSequence sequences[kAnimSequences];
  u32 redraw;     // set by the script; the next tick reports a change
  i32 x, y;       // given with the animation
  ZelFrameRecord frames[kAnimMaxFrames];  // record n: frame n + 1 of the picture
  u32 reserved;
  AnimSequenceState states[kAnimSequences];
};
static_assert(sizeof(PlaneAnimBlock) == 126832);
static_assert(offsetof(PlaneAnimBlock, redraw) == 120416);
static_assert(offsetof(PlaneAnimBlock, x) == 120420);
static_assert(offsetof(PlaneAnimBlock, frames) == 120428);
static_assert(offsetof(PlaneAnimBlock, reserved) == 122828);
static_assert(offsetof(PlaneAnimBlock, states) == 122832);

// The ".anm" file: decoded into a block (sequences and name; frame counts
// set; everything else zero). A short file leaves the rest empty. 0 when the
// data is not even a name long.
int DecodeAnm(const u8* data, size_t size, PlaneAnimBlock* out);
// The file form of a block's name and sequences.
std::vector<u8> EncodeAnm(const PlaneAnimBlock& block);
