// Drawing helpers of the sample story's screen pictures: frames drawn pixel
// by pixel with an alpha mask each, written as a 24-bit ".zel" with its 8-bit
// ".msk", and hit maps whose bytes are item ids.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

struct DemoFrame {
  int w, h, x, y;  // size, and placement on the base picture
  std::vector<u8> rgb;
  std::vector<u8> mask;
  DemoFrame(int width, int height, int px, int py);
  // Pure black is the frames' colour key: a black pixel is kept one level up.
  void Set(int i, int j, int r, int g, int b, int m);
};

// Distance outside a rounded rectangle of w x h with corner radius r
// (negative inside).
double RoundedOutside(double i, double j, double w, double h, double r);

bool WriteDemoFile(const std::string& path, const std::vector<u8>& bytes);
// The frames into "<stem>.zel" and their masks into "<stem>.msk" (or the
// mask file named by maskStem). who names the command in errors.
bool WriteDemoFrames(const std::string& dir, const std::string& stem, const std::vector<DemoFrame>& frames,
                     const char* who, const std::string& maskStem = "");
// One 8-bit frame of w x h bytes into path.
bool WriteDemoHitMap(const std::string& path, int w, int h, const std::vector<u8>& bytes, const char* who);
