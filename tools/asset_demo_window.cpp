// The sample story's message-window skins, drawn by code: "demo-window OUTDIR"
// writes "WinBase0.zel"/"WinBase0.msk" (a framed window) and "WinBase1.*" (the
// simple window), each 37 frames with their placements, the bar hit masks
// "Winip0.msk"/"Winip1.msk" and the choice rows "SelWnd%d0"-"SelWnd%d2".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "tools/asset_command.h"
#include "tools/asset_demo_draw.h"

namespace {

constexpr const char* kWho = "demo-window";
using Frame = DemoFrame;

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

// The bar: ten labelled plates in two rows of five at the window's lower
// right, below the third line of text and right of the text column (which
// ends at x 947). The backlog's plate sits in the left column, away from the
// backlog screen's close button above it (a slow double click on the bar
// must not reach a screen's button).
constexpr int kBarButtonCount = 10;
constexpr int kPlateW = 58, kPlateH = 18, kBarX = 962, kBarY = 178, kColumnStep = 62, kRowStep = 22;
constexpr int kActiveButtons[3] = {0, 6, 7};
// Each button's column (0-4) and row (0-1), by button index.
constexpr int kPlaceColumn[kBarButtonCount] = {0, 1, 2, 3, 0, 4, 2, 3, 1, 4};
constexpr int kPlaceRow[kBarButtonCount] = {0, 0, 0, 0, 1, 0, 1, 1, 1, 1};
const char* const kBarLabels[kBarButtonCount] = {"Qセーブ", "Qロード", "セーブ", "ロード", "履歴",
                                                 "設定",    "オート",  "スキップ", "ボイス", "消す"};
int PlateX(int button) { return kBarX + kPlaceColumn[button] * kColumnStep; }
int PlateY(int button) { return kBarY + kPlaceRow[button] * kRowStep; }

// state 0 disabled, 1 normal, 2 hover, 3 active: darker to brighter, active gold.
Frame BarPlate(int button, int state, const DemoPen& pen) {
  static const u8 colours[4][3] = {{44, 46, 54}, {70, 84, 120}, {120, 150, 215}, {200, 150, 50}};
  static const u8 ink[4][3] = {{120, 122, 130}, {240, 240, 235}, {255, 255, 255}, {255, 250, 225}};
  const u8* c = colours[state];
  Frame f(kPlateW, kPlateH, PlateX(button), PlateY(button));
  for (int j = 0; j < kPlateH; ++j)
    for (int i = 0; i < kPlateW; ++i) {
      const double out = RoundedOutside(i, j, kPlateW, kPlateH, 4);
      if (out > 0) continue;
      const bool rim = out > -1.5;
      const int k = rim ? 90 : 0;
      f.Set(i, j, std::min(255, c[0] + k), std::min(255, c[1] + k), std::min(255, c[2] + k), rim ? 230 : 215);
    }
  DrawLabelCentred(&f, pen, kPlateW / 2, kPlateH / 2, kBarLabels[button], ink[state][0], ink[state][1], ink[state][2]);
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

bool WriteSkin(const std::string& dir, int style, const DemoPen& pen) {
  std::vector<Frame> frames;
  frames.push_back(Base(style));
  // Frames 2-34: the message-bar buttons' states: ten disabled, ten normal,
  // ten hover, then the active frames of buttons 0, 6 and 7.
  for (int i = 0; i < 33; ++i) {
    const int b = i < 30 ? i % 10 : kActiveButtons[i - 30];
    frames.push_back(BarPlate(b, i < 30 ? i / 10 : 3, pen));
  }
  frames.push_back(NamePlate(style));
  frames.push_back(ModeIcon(2, 1196, 8));
  frames.push_back(ModeIcon(1, 1130, 8));
  // The bar's hit mask: button b's plate holds id b + 1.
  std::vector<u8> ids(1280 * 224, 0);
  for (int b = 0; b < kBarButtonCount; ++b)
    for (int j = 0; j < kPlateH; ++j)
      for (int i = 0; i < kPlateW; ++i) ids[size_t(PlateY(b) + j) * 1280 + PlateX(b) + i] = u8(b + 1);
  const std::string n = std::to_string(style);
  if (!WriteDemoFrames(dir, "WinBase" + n, frames, kWho) ||
      !WriteDemoHitMap(dir + "/Winip" + n + ".msk", 1280, 224, ids, kWho))
    return false;
  for (int kind = 0; kind < 3; ++kind)
    if (!WriteDemoFrames(dir, "SelWnd" + n + std::to_string(kind), {ChoiceRow(style, kind)}, kWho)) return false;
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
  const DemoPen pen(6, 12);
  if (!DemoPenReady(pen, kWho)) return 1;
  for (int style : {0, 1})
    if (!WriteSkin(args[0], style, pen)) return 1;
  return 0;
}

}  // namespace

KELT_ASSET_COMMAND("demo-window", "OUTDIR  the sample story's message-window skins (WinBase%d, Winip%d, SelWnd%d0-2)", DemoWindow);
