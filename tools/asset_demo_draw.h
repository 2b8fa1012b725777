// Drawing helpers of the sample story's screen pictures: frames drawn pixel
// by pixel with an alpha mask each, written as a 24-bit ".zel" with its 8-bit
// ".msk", hit maps whose bytes are item ids, and labels in the story's
// Japanese face.
#pragma once
#include <functional>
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
  // Paints colour (r, g, b) at coverage a (0-255) over what the pixel holds,
  // its mask growing to cover both.
  void Blend(int i, int j, int r, int g, int b, int a);
};

struct HostFont;

// Labels: the installed Japanese gothic face through the host's glyph
// renderer, in half-width cells of cellWidth x cellHeight pixels.
struct DemoPen {
  HostFont* font = nullptr;
  int ascent = 0, cellHeight = 0;
  DemoPen(int cellWidth, int cellHeight);
  ~DemoPen();
  DemoPen(const DemoPen&) = delete;
  DemoPen& operator=(const DemoPen&) = delete;
  // Width in pixels of a UTF-8 text, by the glyphs' advances.
  int Width(const char* utf8) const;
  // Calls plot(x, y, coverage 0-255) for every inked pixel of the text, its
  // first cell's top-left corner at (x, y).
  void Draw(int x, int y, const char* utf8, const std::function<void(int, int, int)>& plot) const;
};

// Opens the face the labels are drawn in, or names the failure on standard
// error for the command who (no label may be left blank).
bool DemoPenReady(const DemoPen& pen, const char* who);

// A label in colour (r, g, b), its first cell's top-left corner at (x, y) of a frame.
void DrawLabel(DemoFrame* f, const DemoPen& pen, int x, int y, const char* utf8, int r, int g, int b);
// A label in colour (r, g, b) centred on (cx, cy) of a frame.
void DrawLabelCentred(DemoFrame* f, const DemoPen& pen, int cx, int cy, const char* utf8, int r, int g, int b);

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
