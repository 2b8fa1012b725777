// Test movies made by the ffmpeg program (installed with the build's
// dependencies) from generated sources: frame n has the flat grey level
// 16 + 8n, so a drawn pixel tells which frame it came from.
#pragma once
#include <string>

#include "platform/host/kelt_types.h"

struct TestMovieSpec {
  int width = 64;
  int height = 48;
  int frames = 25;   // at most 27 (the grey levels stay inside video range)
  int fps = 25;
  int toneHz = 0;    // 0: no sound; else a sine tone over the whole clip
  bool busy = false; // a moving test pattern in place of the grey levels (any frame count)
};

// Writes the movie (MPEG-1 video, MP2 sound, ".mpg") to path. false when
// ffmpeg is missing or fails.
bool MakeTestMovie(const std::string& path, const TestMovieSpec& spec);
// The frame index whose grey level an XRGB pixel shows (-1 for no grey).
int FrameIndexOfPixel(u32 xrgb);
