// The one movie player, as the window and the display rebuild use it.
#pragma once
#include "platform/host/kelt_types.h"

extern u32 MoviePlayMode;  // 0 none; 1-2 full screen; 3 plane 0; 4 the view

void StopMovie();     // keeps the stream time; nothing when no movie is open
void ResumeMovie();
void CloseMovie();    // StopMovie, then ReleaseMovie
void ReleaseMovie();  // safe when nothing is open
int IsMovieOpen();    // 1 while a movie stream exists

// Draws the current frame of a playing movie into rect of slot; returns 0
// once the movie has ended, else 1. keepPosition: script variable 977.
u32 UpdateMovieFrame(int slot, const Rect* rect, u32 keepPosition);

int SkippableMovieRunning();  // play mode 2, flagged skippable
void EndMovieNow();
