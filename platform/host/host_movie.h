// The host movie decoder: one open movie file read as a stream whose video
// is delivered frame by frame as XRGB8888 pixels and whose sound plays on its
// own audio source. Its stream time (100-ns units) runs while the movie runs:
// on the sound's clock when a sound device plays it, otherwise on the host
// millisecond clock (always on the host clock while that clock is driven or
// the program runs headless, so those runs see the same frames every time).
#pragma once
#include "platform/host/kelt_types.h"

struct HostMovie;  // opaque; owned by whoever opened it

struct HostMovieInfo {
  i32 width;          // pixels of a frame
  i32 height;
  i64 duration;       // 100-ns units; 0 when the file does not say
  i64 framePeriod;    // 100-ns units between frames (nominal)
  u32 hasSound;       // an audio stream is decoded and played
};

// Opens a movie file (a host path): an MPEG program stream. withSound 0
// leaves its sound out. Null when the file is missing or not a regular file,
// is no such stream, has no video stream, has a frame size beyond 8192x8192,
// or its decoders cannot be opened; nothing stays allocated then. Only the
// file itself is read, never a file or address it names. No call reads more
// than a few tens of megabytes of it, so none keeps the caller waiting
// whatever the file holds: the stream ends where a call's share runs out.
// The movie starts stopped at time 0.
HostMovie* HostMovieOpen(const char* path, int withSound);
// Why no movie can be opened at all: the movie decoders could not be loaded
// (the loader's reason, naming the missing library or symbol); null when they
// can. Loads them if that was not tried yet.
const char* HostMovieLoadError();
void HostMovieClose(HostMovie* movie);  // null is fine
void HostMovieGetInfo(const HostMovie* movie, HostMovieInfo* info);

void HostMovieRun(HostMovie* movie);   // the stream time runs and the sound plays
void HostMovieStop(HostMovie* movie);  // both stand still; the time is kept
i64 HostMovieTime(HostMovie* movie);   // the stream time now
// Moves to a stream time (clamped to 0 and the duration); the next update
// shows the frame due there. 1/0.
int HostMovieSeek(HostMovie* movie, i64 time);

// Decodes up to the frame due at the stream time now, dropping frames that
// are late, and converts only that one. Returns 1 while the stream lasts
// (HostMovieFramePixels then holds the latest due frame, or null before the
// first one), 0 once every frame has been shown and its time has passed, or
// the stream cannot be decoded any further.
int HostMovieUpdate(HostMovie* movie);
// The latest frame: width x height XRGB8888 pixels, rows width * 4 bytes
// apart; null before the first frame is due. Owned by the movie.
const u32* HostMovieFramePixels(const HostMovie* movie);
// Frames converted so far (late frames are decoded but never converted).
u32 HostMovieFramesShown(const HostMovie* movie);

// Volume in hundredths of a decibel (0 full, -10000 silent).
void HostMovieSetVolume(HostMovie* movie, i32 hundredthsDb);

// Test aid: an in-memory sound device for the movie's sound. While it is
// open every movie opened afterwards plays into it, and HostMovieLoopbackRender
// mixes the next frames of 16-bit stereo samples at the given rate.
int HostMovieLoopbackOpen(i32 sampleRate);  // 1/0
void HostMovieLoopbackRender(i16* samples, i32 frames);
void HostMovieLoopbackClose();
