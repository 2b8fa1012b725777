// The sample story's message-window skins, drawn by code: "demo-window OUTDIR"
// writes "WinBase0.zel"/"WinBase0.msk" (a framed window) and "WinBase1.*" (the
// simple window), each 37 frames with their placements, the bar hit masks
// "Winip0.msk"/"Winip1.msk" and the choice rows "SelWnd%d0"-"SelWnd%d2".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"
#include "tools/asset_command.h"

namespace {

struct Frame {
  int w, h, x, y;
  std::vector<u8> rgb;   // w x h x 3
  std::vector<u8> mask;  // w x h
  Frame(int width, int height, int px, int py)
      : w(width), h(height), x(px), y(py), rgb(size_t(width) * height * 3), mask(size_t(width) * height) {}
  void Set(int i, int j, u8 r, u8 g, u8 b, u8 m) {
    u8* p = &rgb[(size_t(j) * w + i) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    mask[size_t(j) * w + i] = m;
  }
};

int Lerp(int a, int b, double t) { return int(a + (b - a) * t); }

Frame Base(int style) {
  Frame f(1280, 224, 0, 0);
  for (int j = 0; j < f.h; ++j) {
    const double t = j / 223.0;
    for (int i = 0; i < f.w; ++i) {
      if (style == 0) {
        int r = Lerp(22, 8, t), g = Lerp(34, 14, t), b = Lerp(70, 38, t), m = j < 4 ? 60 * j : 235;
        if ((j >= 10 && j <= 11) || (j >= 212 && j <= 213)) r = 170, g = 190, b = 235, m = 255;
        if (i == 300 || i == 301) r = 90, g = 110, b = 160;
        f.Set(i, j, u8(r), u8(g), u8(b), u8(m));
      } else {
        f.Set(i, j, u8(Lerp(40, 30, t)), u8(Lerp(40, 30, t)), u8(Lerp(46, 36, t)), 200);
      }
    }
  }
  return f;
}

// The line under the speaker's name.
Frame NamePlate(int style) {
  Frame f(220, 36, 262, 40);
  for (int j = 0; j < f.h; ++j)
    for (int i = 0; i < f.w; ++i) {
      if (j < f.h - 3) continue;
      const u8 m = u8(Lerp(220, 40, i / 219.0));
      if (style == 0) f.Set(i, j, 150, 180, 235, m);
      else f.Set(i, j, 180, 180, 180, m);
    }
  return f;
}

// Two (skip) or one (auto) right-pointing triangles.
Frame ModeIcon(int count, int x, int y) {
  Frame f(56, 20, x, y);
  for (int j = 0; j < f.h; ++j)
    for (int i = 0; i < f.w; ++i)
      for (int k = 0; k < count; ++k) {
        const int x0 = 8 + k * 18;
        if (i >= x0 && i < x0 + 16 && std::fabs(j - f.h / 2.0) < (x0 + 16 - i) * 0.6) f.Set(i, j, 240, 230, 160, 230);
      }
  return f;
}

// The bar: ten small plates along the window's lower right edge.
constexpr int kBarButtonCount = 10;
constexpr int kPlateW = 22, kPlateH = 14, kPlateY = 196;
constexpr int kActiveButtons[3] = {0, 6, 7};
int PlateX(int button) { return 1004 + button * 26; }

// state 0 disabled, 1 normal, 2 hover, 3 active: darker to brighter, active gold.
Frame BarPlate(int button, int state) {
  static const u8 colours[4][3] = {{60, 64, 76}, {120, 140, 180}, {200, 220, 255}, {250, 210, 110}};
  const u8* c = colours[state];
  Frame f(kPlateW, kPlateH, PlateX(button), kPlateY);
  for (int j = 0; j < kPlateH; ++j)
    for (int i = 0; i < kPlateW; ++i) {
      const bool edge = i == 0 || j == 0 || i == kPlateW - 1 || j == kPlateH - 1;
      // A mark per button: a short bar whose length tells the buttons apart.
      const bool mark = j >= 6 && j <= 7 && i >= 4 && i < 4 + 2 + button * 14 / 9;
      const u8 k = edge ? 255 : mark ? 40 : 0;
      f.Set(i, j, u8(std::min(255, c[0] + k)), u8(std::min(255, c[1] + k)), u8(std::min(255, c[2] + k)),
            edge ? 230 : 200);
    }
  return f;
}

// A choice row, 576x74: a band that fades out at both ends; kind 0 normal,
// 1 highlighted, 2 chosen.
Frame ChoiceRow(int style, int kind) {
  static const u8 colours[3][3] = {{24, 40, 84}, {60, 96, 170}, {170, 130, 50}};
  const u8* c = colours[kind];
  Frame f(576, 74, 0, 0);
  for (int j = 0; j < f.h; ++j)
    for (int i = 0; i < f.w; ++i) {
      const double ends = std::min(1.0, std::min(i, 575 - i) / 60.0);
      const bool line = j == 6 || j == 67;
      const double t = std::fabs(j - 36.5) / 36.5;
      const u8 m = u8((j < 6 || j > 67) ? 0 : (line ? 230 : 200 - 60 * t) * ends);
      const int shade = style == 0 ? 0 : 20;
      f.Set(i, j, u8(std::min(255, c[0] + shade + (line ? 120 : 0))), u8(std::min(255, c[1] + shade + (line ? 110 : 0))),
            u8(std::min(255, c[2] + shade + (line ? 60 : 0))), m);
    }
  return f;
}

bool WriteFile(const std::string& path, const std::vector<u8>& bytes) {
  return HostWriteFileAtomic(path, bytes.data(), bytes.size());
}

bool WriteSkin(const std::string& dir, int style) {
  std::vector<Frame> frames;
  frames.push_back(Base(style));
  // Frames 2-34: the message-bar buttons' states: ten disabled, ten normal,
  // ten hover, then the active frames of buttons 0, 6 and 7.
  for (int i = 0; i < 33; ++i) {
    const int b = i < 30 ? i % 10 : kActiveButtons[i - 30];
    frames.push_back(BarPlate(b, i < 30 ? i / 10 : 3));
  }
  frames.push_back(NamePlate(style));
  frames.push_back(ModeIcon(2, 1196, 8));
  frames.push_back(ModeIcon(1, 1130, 8));
  std::vector<ZelWriteFrame> pictures, masks;
  for (const Frame& f : frames) {
    ZelWriteFrame p{u32(f.w), u32(f.h), f.x, f.y, 0, PlanesFromRgb(f.rgb.data(), u32(f.w), u32(f.h)), {}};
    ZelWriteFrame m{u32(f.w), u32(f.h), f.x, f.y, 0, f.mask, GreyPalette()};
    pictures.push_back(p);
    masks.push_back(m);
  }
  std::vector<u8> zel, msk, hit;
  std::string error;
  // The bar's hit mask: button b's plate holds id b + 1.
  std::vector<u8> ids(1280 * 224, 0);
  for (int b = 0; b < kBarButtonCount; ++b)
    for (int j = 0; j < kPlateH; ++j)
      for (int i = 0; i < kPlateW; ++i) ids[size_t(kPlateY + j) * 1280 + PlateX(b) + i] = u8(b + 1);
  ZelWriteFrame hitFrame{1280, 224, 0, 0, 0, ids, GreyPalette()};
  if (!ZelBuild("ZELF", 24, pictures, &zel, &error) || !ZelBuild("ZELF", 8, masks, &msk, &error) ||
      !ZelBuild("ZELF", 8, {hitFrame}, &hit, &error)) {
    fprintf(stderr, "demo-window: %s\n", error.c_str());
    return false;
  }
  const std::string n = std::to_string(style);
  if (!WriteFile(dir + "/WinBase" + n + ".zel", zel) || !WriteFile(dir + "/WinBase" + n + ".msk", msk) ||
      !WriteFile(dir + "/Winip" + n + ".msk", hit))
    return false;
  for (int kind = 0; kind < 3; ++kind) {
    const Frame row = ChoiceRow(style, kind);
    std::vector<u8> pic, mask;
    if (!ZelBuild("ZELF", 24, {ZelWriteFrame{576, 74, 0, 0, 0, PlanesFromRgb(row.rgb.data(), 576, 74), {}}}, &pic,
                  &error) ||
        !ZelBuild("ZELF", 8, {ZelWriteFrame{576, 74, 0, 0, 0, row.mask, GreyPalette()}}, &mask, &error)) {
      fprintf(stderr, "demo-window: %s\n", error.c_str());
      return false;
    }
    const std::string name = dir + "/SelWnd" + n + std::to_string(kind);
    if (!WriteFile(name + ".zel", pic) || !WriteFile(name + ".msk", mask)) return false;
  }
  return true;
}

int DemoWindow(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-window OUTDIR\n");
    return 2;
  }
  if (!HostMakeDirs(args[0])) {
    fprintf(stderr, "demo-window: cannot make %s: %s\n", args[0].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  for (int style : {0, 1})
    if (!WriteSkin(args[0], style)) return 1;
  return 0;
}

}  // namespace

KELT_ASSET_COMMAND("demo-window", "OUTDIR  the sample story's message-window skins (WinBase%d, Winip%d, SelWnd%d0-2)", DemoWindow);
