/*
 * Plays frame animations on the stage planes. LoadAnm decodes a file into the plane's block, and
 * LoadPlaneFrames then fills the plane's picture slots and counts them in PlaneAnimLoadedFrames.
 * From there TickPlaneAnimations compares the clock with the start time of each active sequence
 * and moves its currentFrame, while GetPlaneAnimFrames turns those positions into draw records
 * without changing them. The picture's file name is rebuilt from the block's name both on loading
 * and on release.
 */
#include "script/stage/plane_anim.h"
#include "platform/host/host_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files/arc_archive.h"
#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "script/stage/stage_planes.h"

PlaneAnimBlock PlaneAnims[7];
u32 PlaneAnimLoadedFrames[7];

namespace {

bool ValidPlane(int plane) { return plane >= 0 && plane < kPlaneCount; }

// The picture file of a block and the archive it comes from (plane 0 by
// the name rule, sprites by the sprite rule).
void PictureFile(int plane, char* file, size_t fileBytes, char* archive, size_t archiveBytes) {
  snprintf(file, fileBytes, "%s.zel", PlaneAnims[plane].name);
  if (plane == 0) {
    const char* a = ResolveImageArchive(file);
    snprintf(archive, archiveBytes, "%s", a ? a : "");
  } else {
    ResolveSpriteArchive(file, archive, archiveBytes);
  }
}

}  // namespace

// Decodes into a separate block first, so a missing or undecodable file leaves the plane's current
// block as it was. Once decoding succeeds the block is replaced, even if loading the picture then
// fails and the result is 0.
int LoadAnm(const char* name, const char* archive, int plane) {
  if (!name || !ValidPlane(plane)) return 0;
  ArcStream stream{};
  if (!OpenLoaderEntry(archive, name, &stream) || !stream.file) return 0;
  std::vector<u8> data(std::min<size_t>(stream.size, kAnmFileBytes));
  const size_t got = data.empty() ? 0 : fread(data.data(), 1, data.size(), stream.file);
  ArcCloseEntry(&stream);
  static PlaneAnimBlock fresh;
  if (!DecodeAnm(data.data(), got, &fresh)) return 0;
  PlaneAnimBlock& b = PlaneAnims[plane];
  // The position given with the animation stays; the rest is the new file's.
  const i32 x = b.x, y = b.y;
  b = fresh;
  b.x = x;
  b.y = y;
  return LoadPlaneFrames(plane);
}

// Picture i goes to slot base + i while the loader is asked for i + 1: three frames fill base to
// base + 2 from loader numbers 1 to 3.
int LoadPlaneFrames(int plane) {
  if (!ValidPlane(plane)) return 0;
  PlaneAnimBlock& b = PlaneAnims[plane];
  PlaneAnimLoadedFrames[plane] = 0;
  char file[32], archive[64];
  PictureFile(plane, file, sizeof file, archive, sizeof archive);
  // The plane's band holds 100 frames; a longer picture is cut there rather
  // than spilling into the next plane's slots.
  const u32 count = std::min<u32>(CountZelFrames(file, archive), kAnimMaxFrames);
  if (count == 0) return 0;
  const int base = PlanePictureSlot(plane);
  for (u32 i = 0; i < count; ++i) {
    if (!LoadImageToSlotWithRect(file, base + int(i), int(i) + 1, &b.frames[i], nullptr, archive)) return 0;
    // Counted after each frame rather than at the end, so a load that fails half-way still tells
    // FreePlaneFrames how many slots were filled.
    PlaneAnimLoadedFrames[plane] = i + 1;
  }
  return 1;
}

void FreePlaneFrames(int plane, int keepData) {
  if (!ValidPlane(plane)) return;
  char file[32], archive[64];
  PictureFile(plane, file, sizeof file, archive, sizeof archive);
  // The larger of the two counts is released: if the file now counts 0 frames but 5 were loaded, 5
  // slots are still freed.
  const u32 count = std::max<u32>(std::min<u32>(CountZelFrames(file, archive), kAnimMaxFrames),
                                  PlaneAnimLoadedFrames[plane]);
  if (count == 0) return;
  const int base = PlanePictureSlot(plane);
  for (u32 i = 0; i < count; ++i) ReleaseSlot(base + int(i));
  PlaneAnimLoadedFrames[plane] = 0;
  if (!keepData) memset(&PlaneAnims[plane], 0, sizeof(PlaneAnimBlock));
}

// Adds up durations until the running end time reaches elapsedMs. With three entries of 100 ms,
// 100 still belongs to entry 0 and 250 to entry 2, but from current entry 0 the answer for 250 is
// 1, so a late tick skips no entry. Past 300 it still steps one entry at a time and gives -1 only
// from the last one. An empty sequence gives -1 at once.
i32 GetAnimFrameAt(int sequence, int plane, u32 elapsedMs, double* fade) {
  if (fade) *fade = 1.0;
  if (!ValidPlane(plane) || sequence < 0 || sequence >= kAnimSequences) return -1;
  const AnimSequence& seq = PlaneAnims[plane].sequences[sequence];
  const AnimSequenceState& st = PlaneAnims[plane].states[sequence];
  const i64 count = std::min<u32>(st.frameCount, kAnimEntries);
  const i64 cur = st.currentFrame;
  u64 sum = 0, t0 = 0;
  i64 due = -1;
  for (i64 i = 0; i < count; ++i) {
    t0 = sum;
    sum += seq.durationMs[i];
    if (sum >= elapsedMs) {
      due = i;
      break;
    }
  }
  if (due < 0) return cur < count - 1 ? i32(cur + 1) : -1;
  const u32 p = seq.fadePercent[due];
  if (p) {
    // The fade takes a percentage of the entry's own duration: 50 percent of 200 ms is 100 ms, so
    // 25 ms into the entry the fade is 0.25. The subtraction cannot wrap, because the entry was
    // chosen with elapsedMs at or past t0.
    const u64 len = u64(p * 0.01 * seq.durationMs[due]);
    if (len && elapsedMs - t0 < len && fade) *fade = double(elapsedMs - t0) / double(len);
  }
  return due - cur > 1 ? i32(cur + 1) : i32(due);
}

// Bit p of the result reports a change on plane p. A sequence is advanced only while its plane is
// present and the sequence is active.
u32 TickPlaneAnimations(int firstPlane, u32 nowMs) {
  u32 result = 0;
  for (int p = std::max(firstPlane, 0); p < kPlaneCount; ++p) {
    const u32 bit = 1u << p;
    PlaneAnimBlock& b = PlaneAnims[p];
    if (StagePlanes[p].present) {
      for (int s = 0; s < kAnimSequences; ++s) {
        AnimSequenceState& st = b.states[s];
        if (!st.active) continue;
        double fade = 1.0;
        const i32 f = GetAnimFrameAt(s, p, TimeSince(nowMs, st.startTime), &fade);
        st.fade = fade;
        if (f != i32(st.currentFrame)) {
          if (f != -1) {
            st.currentFrame = u32(f);
          } else if (b.sequences[s].loop && !st.stopRequested) {
            // The new pass starts from nowMs, so time overrun at the end of the last pass is not
            // carried into this one.
            st.startTime = nowMs;
            st.currentFrame = 0;
            st.restarted = 1;
          } else {
            // No longer active, the sequence is skipped by later ticks, but heldAtEnd makes
            // GetPlaneAnimFrames go on showing its last entry.
            st.heldAtEnd = 1;
            st.active = 0;
            st.running = 0;
          }
          result |= bit;
        }
        // The background is composed again every frame while a frame crossfades.
        if (p == 0 && fade < 1.0) result |= bit;
      }
    }
    // The redraw request is used up here even when the plane is not present.
    if (b.redraw) {
      b.redraw = 0;
      result = 7;
    }
  }
  return result;
}

int GetPlaneAnimFrames(int plane, u32 nowMs, PlaneAnimFrameDraw* out, int maxFrames) {
  if (!ValidPlane(plane) || !out || !StagePlanes[plane].animated) return 0;
  const PlaneAnimBlock& b = PlaneAnims[plane];
  int n = 0;
  for (int s = 0; s < kAnimSequences && n < maxFrames; ++s) {
    const AnimSequenceState& st = b.states[s];
    if (!st.active && !st.heldAtEnd) continue;
    // Guards the index into the entry table: a position at or past the usable entry count shows
    // nothing.
    if (st.currentFrame >= std::min<u32>(st.frameCount, kAnimEntries)) continue;
    const u32 f = b.sequences[s].frame[st.currentFrame];
    // A frame the picture does not have (or no frame at all) shows nothing.
    if (f == 0 || f >= PlaneAnimLoadedFrames[plane]) continue;
    const ZelFrameRecord& r = b.frames[f];
    // Only plane 0 passes its crossfade on; sprite frames are handed out opaque whatever the
    // state's fade says.
    float fade = plane == 0 ? float(std::clamp(st.fade, 0.0, 1.0)) : 1.0f;
    out[n++] = PlaneAnimFrameDraw{i32(f), r.x, r.y, i32(r.width), i32(r.height), r.greenKey, fade};
  }
  (void)nowMs;
  return n;
}

const char* GetPlaneAnimName(int plane) { return ValidPlane(plane) ? PlaneAnims[plane].name : ""; }

bool IsPlaneAnimationRunning() {
  for (const PlaneAnimBlock& b : PlaneAnims)
    for (const AnimSequenceState& st : b.states)
      if (st.running) return true;
  return false;
}

// Clears only the running marks. Ticking goes by active, so the sequences keep advancing.
void ClearPlaneAnimationsRunning() {
  for (PlaneAnimBlock& b : PlaneAnims)
    for (AnimSequenceState& st : b.states) st.running = 0;
}

// Moving the start by the length of the pause keeps the elapsed time unchanged: started at 1000
// and paused from 1500 to 1800, a sequence gets start 1300 and is still 500 ms in.
void ShiftPlaneAnimClocks(u32 shiftMs) {
  for (int p = 0; p < kPlaneCount; ++p) {
    if (!StagePlanes[p].present) continue;
    for (AnimSequenceState& st : PlaneAnims[p].states)
      if (st.active) st.startTime += shiftMs;
  }
}

void ClearPlaneAnims() {
  for (int p = 0; p < kPlaneCount; ++p) {
    // Must come before the memset, because the release looks the picture up by the name in the
    // block. Frames left loaded on a plane that is no longer present are released too.
    if (StagePlanes[p].present || PlaneAnimLoadedFrames[p]) FreePlaneFrames(p, 1);
    PlaneAnimLoadedFrames[p] = 0;
  }
  memset(PlaneAnims, 0, sizeof PlaneAnims);
}

// currentFrame is left alone: the next tick finds entry 0 due for a small elapsed time and steps
// back to it, since only forward jumps are limited.
int RestartPlaneAnimSequence(int plane, int sequence, u32 nowMs) {
  if (!ValidPlane(plane) || sequence < 0 || sequence >= kAnimSequences) return 0;
  AnimSequenceState& st = PlaneAnims[plane].states[sequence];
  st.stopRequested = 0;
  st.active = 1;
  st.startTime = nowMs;
  return 1;
}

// Takes effect when the tick finds the sequence past its last entry, where the request prevents
// another loop.
void RequestPlaneAnimSequenceStop(int plane, int sequence) {
  if (!ValidPlane(plane) || sequence < 0 || sequence >= kAnimSequences) return;
  PlaneAnims[plane].states[sequence].stopRequested = 1;
}
