// Frames of the sample story's pictures drawn by code (dialogs, screens):
// each with its RGB pixels, its 8-bit mask and its place on the base picture.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

struct DemoFrame {
  int w, h, x, y;
  std::vector<u8> rgb;   // 3 bytes a pixel, rows top-down
  std::vector<u8> mask;  // 1 byte a pixel
  DemoFrame(int width, int height, int px, int py);
  // A pixel and its mask value; outside the frame nothing. Pure black is the
  // frames' colour key (their top-left pixel), so a drawn black becomes 1.
  void Set(int i, int j, int r, int g, int b, int m);
};

// Distance of (i, j) outside a w x h rectangle with corners of radius r
// (negative inside).
double RoundedOutside(double i, double j, double w, double h, double r);

// The frames as a 24-bit ".zel" picture and the ".msk" of their masks.
bool BuildDemoFrames(const std::vector<DemoFrame>& frames, std::vector<u8>* zel, std::vector<u8>* msk,
                     std::string* error);
