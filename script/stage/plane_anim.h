// Plane animations: a picture's frames loaded into the plane's slots, shown
// by up to 100 timed sequences of frame indices read from an ".anm" file.
// The per-plane blocks are saved byte for byte after their plane's record.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/host/kelt_types.h"
#include "script/stage/anm_file.h"

extern PlaneAnimBlock PlaneAnims[7];
// Frames of each plane's picture that are loaded in its slots (not saved:
// LoadPlaneFrames sets it again after a load).
extern u32 PlaneAnimLoadedFrames[7];

// One frame that a running (or held) sequence shows now.
struct PlaneAnimFrameDraw {
  i32 frame;     // n: the frame's slot is the plane's picture slot + n (n > 0)
  i32 x, y;      // placement from the frame record, picture pixels
  i32 width, height;
  u32 colorKey;  // the frame record's key word
  float fade;    // 1.0 opaque; below 1.0 the frame crossfades in
};

// Reads the ".anm" file (archive empty: a loose file) into the plane's
// block and loads its picture's frames; 1 on success.
int LoadAnm(const char* name, const char* archive, int plane);
// Every frame of the block's picture into the plane's slots (at most 100).
int LoadPlaneFrames(int plane);
// Releases the frame slots; keepData 0 also zeroes the block.
void FreePlaneFrames(int plane, int keepData);

// The entry of a sequence due elapsedMs after its start (at most one entry
// past the current one), or -1 when the sequence has run past its end.
i32 GetAnimFrameAt(int sequence, int plane, u32 elapsedMs, double* fade);

// Steps every sequence of the planes from firstPlane on; non-zero when the
// stage must be drawn again.
u32 TickPlaneAnimations(int firstPlane, u32 nowMs);
// The current frames of a plane's sequences in sequence order; returns how
// many were written (at most maxFrames).
int GetPlaneAnimFrames(int plane, u32 nowMs, PlaneAnimFrameDraw* out, int maxFrames);
// Name of the animation an animated plane plays (for its ".mos" mask); "" when none.
const char* GetPlaneAnimName(int plane);

bool IsPlaneAnimationRunning();
void ClearPlaneAnimationsRunning();  // every sequence of the seven planes
// Moves the start time of every active sequence of the present planes by shiftMs (a pause).
void ShiftPlaneAnimClocks(u32 shiftMs);
// The planes' animation frames (of the present planes) released and the
// seven animation records cleared.
void ClearPlaneAnims();

// Lip sync: a voice's mouth sequence starts again from now (stop request
// cleared); 1 when the plane has that sequence. A stop request lets the
// sequence end at the end of its loop.
int RestartPlaneAnimSequence(int plane, int sequence, u32 nowMs);
void RequestPlaneAnimSequenceStop(int plane, int sequence);
