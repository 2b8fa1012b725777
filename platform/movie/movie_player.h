// The one movie player: opens a movie file, runs it, draws its current frame
// into a surface slot each frame, and keeps its stream time and name so that
// it survives a display rebuild, a pause and a save.
#pragma once
#include "platform/host/kelt_types.h"

extern u32 MoviePlayMode;    // 0 none; 1-2 full screen; 3 plane 0; 4 the view (saved)
extern u32 MovieScriptMode;  // the mode operand of the last movie command; 1: a click ends it

struct HostMovie;
struct HostSurface;

// Cleared only by the program's start; keptTime and keptName survive a release.
struct MovieStateBlock {
  HostMovie* stream;         // the open movie, null when closed
  HostSurface* frameSurface; // the latest frame at the movie's size (32 bits)
  u32 frameReady;            // frameSurface holds a frame
  u32 running;
  Rect movieRect;            // {0, 0, width, height} of the movie
  i64 keptTime;              // 100-ns units: where it was last stopped or released
  char keptName[kPathBytes]; // host path of the last movie opened with success
};
extern MovieStateBlock MovieState;

constexpr u32 kMovieNameBytes = 13;  // a movie name in a save: 12 bytes and the NUL
// The name the script gave the looping movie of play mode 3 or 4 (saved, so
// that a load opens it again); empty while none plays.
extern char MovieName[kMovieNameBytes];

// Opens a movie (a game path: "\" or "/" separators, letter case ignored,
// relative names from the current folder). With reopen the kept name is
// opened again at the kept time and name is ignored. A movie still open is
// released first. Not running yet. 1/0; a failure leaves nothing open.
i32 OpenMovie(const char* name, i32 reopen);
i32 StartMovieStream();  // runs an opened movie; 1/0
// Draws the current frame into rect of slot: a rectangle of the movie's size,
// or any rectangle of a slot of the movie's size, is copied 1:1 (clipped to
// the slot); any other rectangle is scaled, clipped to the slot. Returns 1
// when the movie reached its end (or failed) in this call, else 0: at the end
// a full-screen movie (modes 1-2) is released; a looping one starts over, or
// with keepPosition stays at its end. A slot without surface returns 0 and
// does not advance the movie.
u32 UpdateMovieFrame(int slot, const Rect* rect, u32 keepPosition);
void StopMovie();     // keeps the stream time; nothing when no movie is open
void ResumeMovie();   // back to the kept time and running
void CloseMovie();    // StopMovie, then ReleaseMovie
void ReleaseMovie();  // safe when nothing is open; keeps time and name
int IsMovieOpen();    // 1 while a movie stream exists
// Stream time now (100-ns units); 0 when no movie is open (what a save keeps).
i64 GetMovieTime();
// Volume of the movie sound setting in hundredths of a decibel (0-1000 ->
// -10000..0).
i32 MovieVolumeHundredthsDb(u32 volume);

// A save's looping movie (mode 3 or 4) opened again: the name (at most 12
// bytes, inside the current folder) is opened, moved to position (clamped to
// 0 and the movie's length) and started; slot 14 (mode 3) or slot 2034 at the
// movie's size (mode 4) is made for it. On failure nothing stays open and
// MoviePlayMode becomes 0. 1/0.
i32 RestoreSavedMovie(u32 mode, const char* name, i64 position);

int SkippableMovieRunning();  // play mode 2 started by a movie command of mode 1
// Ends a skippable movie at once: its last frame into the shown capture slot,
// slot 2037 and the movie released, play mode 0.
void EndMovieNow();
