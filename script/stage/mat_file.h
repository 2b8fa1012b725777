// The ".mat" step table of timed effects: 205 little-endian words naming
// which of up to 30 frames each of up to 100 steps shows, and for how long.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

constexpr int kEffectMaxFrames = 30;
constexpr int kEffectMaxSteps = 100;
constexpr u32 kMatFileBytes = 820;

// The ".mat" file: 205 little-endian words.
struct MatFile {
  i32 passCount;    // 0 and 1 one pass, negative endless
  u32 flags;        // AlphaBlit flags; the mask flag (2) makes the loader read one mask per frame
  u32 stepCount;    // 1-100
  u32 fadeInMode;   // 1: the first step fades in (cleared after the first pass)
  u32 endMode;      // 1: the last step fades out; 2: hold the last step until stopped
  u32 frame[kEffectMaxSteps];       // frame 0-29 of each step
  u32 durationMs[kEffectMaxSteps];  // each step's length
};
static_assert(sizeof(MatFile) == kMatFileBytes);

// Parses an 820-byte ".mat" image; 0 when a word is out of range (step count
// 0 or above 100, a used frame above 29).
int ParseMatFile(const u8* bytes, size_t size, MatFile* out);
// The 820 bytes of a step table (the asset tool writes them).
void EncodeMatFile(const MatFile& mat, u8* out);
