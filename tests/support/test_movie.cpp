/*
 * Generates short clips by composing an ffmpeg command line, and maps a drawn pixel back to its
 * frame number. The two halves must agree on the grey step of 8 per frame.
 */
#include "support/test_movie.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

bool MakeTestMovie(const std::string& path, const TestMovieSpec& s) {
  char video[256];
  snprintf(video, sizeof video, "color=c=black:s=%dx%d:r=%d,geq=lum='16+8*N':cb=128:cr=128", s.width, s.height,
           s.fps);
  if (s.busy) snprintf(video, sizeof video, "testsrc2=s=%dx%d:r=%d", s.width, s.height, s.fps);
  std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i \"" + std::string(video) + "\"";
  // The duration rounds up to whole seconds so that the tone covers the clip: 30 frames at 25 fps
  // get 2 seconds.
  if (s.toneHz > 0) cmd += " -f lavfi -i \"sine=f=" + std::to_string(s.toneHz) + ":sample_rate=44100:d=" + std::to_string((s.frames + s.fps - 1) / s.fps) + "\"";
  cmd += " -frames:v " + std::to_string(s.frames) + " -c:v mpeg1video -q:v 2 -g 12 -bf 0";
  if (s.toneHz > 0) cmd += " -c:a mp2 -b:a 192k";
  // The DVD flavour of the program stream stamps every picture it starts.
  cmd += " -f vob \"" + path + "\" 2>/dev/null";
  return system(cmd.c_str()) == 0;
}

int FrameIndexOfPixel(u32 xrgb) {
  const int r = int((xrgb >> 16) & 0xFF), g = int((xrgb >> 8) & 0xFF), b = int(xrgb & 0xFF);
  if (std::abs(r - g) > 12 || std::abs(g - b) > 12) return -1;
  // Frame 5 has Y = 56, drawn as grey 47; 47 x 219 / 255 is about 40.4, and dividing by 8 rounds
  // to 5.
  const double luma = g * 219.0 / 255.0;  // studio range back to Y - 16
  return int(std::lround(luma / 8.0));
}
