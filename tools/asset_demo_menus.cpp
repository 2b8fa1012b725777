// The sample story's menu pictures, drawn by code: "demo-menus OUTDIR"
// writes the system menu's full and short variants ("sysmnu1", "sysmnu2":
// picture, masks and hit map "sysmnipN.msk"), the shortcut menu
// ("shortcut.zel/.msk", "shortip.msk") and the backlog screen ("blog.zel/.msk",
// "blogip.msk", and the "NmBase" sheet of highlight bars and the scroll thumb).
// Items are rounded bars in their own colours, labelled in the story's face.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "tools/asset_command.h"
#include "tools/asset_demo_draw.h"

namespace {

constexpr const char* kWho = "demo-menus";

struct Tint {
  int r, g, b;
};

enum Look { kNormal, kLit, kGrey };

// A rounded bar with a label at its centre (none when label is null).
DemoFrame Bar(int w, int h, int x, int y, Tint t, Look look, const DemoPen& pen, const char* label) {
  DemoFrame f(w, h, x, y);
  const double lift = look == kLit ? 1.45 : 1.0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const double out = RoundedOutside(i, j, w, h, std::min(w, h) / 4.0);
      if (out > 0) continue;
      const double shade = (0.6 + 0.4 * (1 - double(j) / h)) * lift;
      int r = int(t.r * shade), g = int(t.g * shade), b = int(t.b * shade);
      if (look == kGrey) r = g = b = 90;
      if (out > -2) r = g = b = look == kLit ? 255 : 200;
      f.Set(i, j, r, g, b, out > -1 ? 150 : 235);
    }
  const int ink = look == kGrey ? 150 : 250;
  if (label) DrawLabelCentred(&f, pen, w / 2, h / 2, label, ink, ink, look == kGrey ? 150 : 238);
  return f;
}

// A filled panel: a gradient of t, a light rim, alpha a.
DemoFrame Panel(int w, int h, int x, int y, Tint t, int a, double radius) {
  DemoFrame f(w, h, x, y);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const double out = RoundedOutside(i, j, w, h, radius);
      if (out > 0) continue;
      const double shade = 0.5 + 0.5 * (1 - double(j) / h);
      const int edge = std::min(std::min(i, j), std::min(w - 1 - i, h - 1 - j));
      const bool rim = radius > 0 ? out > -2 : edge < 2;
      f.Set(i, j, rim ? 210 : int(t.r * shade), rim ? 210 : int(t.g * shade), rim ? 220 : int(t.b * shade),
            rim ? 200 : a);
    }
  return f;
}

void MarkRect(std::vector<u8>* hit, int pitch, int x, int y, int w, int h, u8 id) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) (*hit)[size_t(j) * pitch + i] = id;
}

// ---- System menu: 256 wide; items 224x48 from (16, 12), 56 apart ----
constexpr int kMenuW = 256, kItemW = 224, kItemH = 48, kItemX = 16, kItemY0 = 12, kItemStep = 56;
const Tint kMenuTints[9] = {{0, 0, 0},      {70, 110, 170}, {70, 140, 150}, {90, 120, 90}, {110, 140, 80},
                            {150, 120, 70}, {140, 80, 110}, {150, 70, 70},  {140, 80, 110}};
// By item id: save, load, quick save, quick load, settings, the title, quit,
// and the short menu's way back to the title.
const char* const kMenuLabels[9] = {"", "セーブ", "ロード", "クイックセーブ", "クイックロード",
                                    "設定", "タイトル画面へ", "ゲーム終了", "タイトルに戻る"};

bool WriteSystemMenu(const std::string& dir, int variant, const DemoPen& pen) {
  const bool full = variant == 1;
  const std::vector<int> items = full ? std::vector<int>{1, 2, 3, 4, 5, 6, 7} : std::vector<int>{5, 8, 6, 7};
  const int n = int(items.size());
  const int h = kItemY0 * 2 + kItemStep * n - (kItemStep - kItemH);
  std::vector<DemoFrame> frames{Panel(kMenuW, h, 0, 0, Tint{40, 50, 80}, 200, 20)};
  auto item = [&](int p, Look look) {
    const int id = items[size_t(p)];
    return Bar(kItemW, kItemH, kItemX, kItemY0 + kItemStep * p, kMenuTints[id], look, pen, kMenuLabels[id]);
  };
  for (int p = 0; p < n; ++p) frames.push_back(item(p, kNormal));
  for (int p = 0; p < n; ++p) frames.push_back(item(p, kLit));
  if (full) {
    frames.push_back(item(1, kGrey));  // load without a save
    frames.push_back(item(3, kGrey));  // quick load without a quick save
  }
  std::vector<u8> hit(size_t(kMenuW) * h, 0);
  for (int p = 0; p < n; ++p)
    MarkRect(&hit, kMenuW, kItemX, kItemY0 + kItemStep * p, kItemW, kItemH, u8(items[size_t(p)]));
  const std::string d = std::to_string(variant);
  return WriteDemoFrames(dir, "sysmnu" + d, frames, kWho) &&
         WriteDemoHitMap(dir + "/sysmnip" + d + ".msk", kMenuW, h, hit, kWho);
}

// ---- Shortcut menu: four tiles above, three below ----
constexpr int kTileW = 240, kTileH = 180;
void ShortcutTilePlace(int item, int* x, int* y) {
  if (item <= 4) {
    *x = 90 + 280 * (item - 1);
    *y = 150;
  } else {
    *x = 370 + 280 * (item - 5);
    *y = 390;
  }
}

bool WriteShortcut(const std::string& dir, const DemoPen& pen) {
  const Tint tints[8] = {{0, 0, 0},      {90, 120, 160}, {90, 140, 150}, {70, 110, 170},
                         {70, 140, 150}, {110, 140, 80}, {140, 80, 110}, {150, 70, 70}};
  // The settings' two pages, save, load, back to the game, the title, quit.
  const char* const labels[8] = {"", "表示と文字", "サウンド", "セーブ", "ロード", "ゲームに戻る", "タイトルへ", "ゲーム終了"};
  std::vector<DemoFrame> frames{Panel(1280, 720, 0, 0, Tint{30, 40, 70}, 215, 0)};
  std::vector<u8> hit(size_t(1280) * 720, 0);
  for (int item = 1; item <= 7; ++item) {
    int x = 0, y = 0;
    ShortcutTilePlace(item, &x, &y);
    frames.push_back(Bar(kTileW, kTileH, x, y, tints[item], kNormal, pen, labels[item]));
    frames.push_back(Bar(kTileW, kTileH, x, y, tints[item], kLit, pen, labels[item]));
    MarkRect(&hit, 1280, x, y, kTileW, kTileH, u8(item));
  }
  int x = 0, y = 0;
  ShortcutTilePlace(5, &x, &y);
  frames.push_back(Bar(kTileW, kTileH, x, y, tints[5], kGrey, pen, labels[5]));  // back to the game, at the title
  // The base is blended over the scene and each tile over the base, through their masks.
  return WriteDemoFrames(dir, "shortcut", frames, kWho) && WriteDemoHitMap(dir + "/shortip.msk", 1280, 720, hit, kWho);
}

// ---- Backlog: the text column at x 159-1164, the bar's column at 1190 ----
constexpr int kBarX = 1190, kBarW = 40, kThumbH = 40, kTrackY = 154, kTravel = 377;
struct Button {
  int y, h;
};
// Line up, page up, page down, line down, close.
constexpr Button kButtons[5] = {{110, 36}, {60, 44}, {624, 44}, {580, 36}, {672, 40}};
const char* const kButtonSigns[5] = {"↑", "▲", "▼", "↓", "×"};

bool WriteBacklog(const std::string& dir, const DemoPen& pen) {
  const Tint tint{80, 110, 150};
  std::vector<DemoFrame> frames{Panel(1280, 720, 0, 0, Tint{20, 30, 55}, 230, 0)};
  for (Look look : {kNormal, kLit})
    for (int b = 0; b < 5; ++b)
      frames.push_back(Bar(kBarW, kButtons[b].h, kBarX, kButtons[b].y, tint, look, pen, kButtonSigns[b]));
  for (int b : {0, 1, 2, 3})
    frames.push_back(Bar(kBarW, kButtons[b].h, kBarX, kButtons[b].y, tint, kGrey, pen, kButtonSigns[b]));
  frames.push_back(Panel(kBarW - 16, kTravel + kThumbH, kBarX + 8, kTrackY, Tint{60, 70, 90}, 200, 10));  // track
  frames.push_back(Panel(kBarW - 8, kThumbH, kBarX + 4, kTrackY, Tint{170, 180, 210}, 255, 8));  // thumb size
  frames.push_back(Panel(980, 4, 150, 50, Tint{150, 160, 200}, 220, 1));  // the rule under the title
  std::vector<u8> hit(size_t(1280) * 720, 0);
  for (int b = 0; b < 5; ++b) MarkRect(&hit, 1280, kBarX, kButtons[b].y, kBarW, kButtons[b].h, u8(b + 1));
  for (int k = 0; k < 17; ++k) MarkRect(&hit, 1280, 320, 83 + 33 * k, 635, 33, u8(6 + k));
  // The sheet: bars for three, two and one lines, then the thumb.
  DemoFrame sheet(635, 204 + kThumbH, 0, 0);
  const int bars[3][2] = {{0, 98}, {98, 65}, {166, 38}};
  for (const auto& bar : bars)
    for (int j = 0; j < bar[1]; ++j)
      for (int i = 0; i < 635; ++i) {
        const double out = RoundedOutside(i, j, 635, bar[1], 10);
        if (out <= 0) sheet.Set(i, bar[0] + j, 90, 120, 190, out > -2 ? 150 : 90);
      }
  for (int j = 0; j < kThumbH; ++j)
    for (int i = 0; i < kBarW - 8; ++i) {
      const double out = RoundedOutside(i, j, kBarW - 8, kThumbH, 8);
      if (out <= 0) sheet.Set(i, 204 + j, 200, 210, 240, out > -1 ? 160 : 250);
    }
  return WriteDemoFrames(dir, "blog", frames, kWho) && WriteDemoHitMap(dir + "/blogip.msk", 1280, 720, hit, kWho) &&
         WriteDemoFrames(dir, "NmBase", {sheet}, kWho);
}

int DemoMenus(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-menus OUTDIR\n");
    return 2;
  }
  if (!HostMakeDirs(args[0])) {
    fprintf(stderr, "demo-menus: cannot make %s: %s\n", args[0].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  const DemoPen item(10, 20), tile(14, 28);
  if (!DemoPenReady(item, kWho) || !DemoPenReady(tile, kWho)) return 1;
  const bool ok = WriteSystemMenu(args[0], 1, item) && WriteSystemMenu(args[0], 2, item) &&
                  WriteShortcut(args[0], tile) && WriteBacklog(args[0], item);
  return ok ? 0 : 1;
}

}  // namespace

KELT_ASSET_COMMAND("demo-menus",
                   "OUTDIR  the sample story's menus (sysmnu1-2, sysmnip1-2, shortcut, shortip, blog, blogip, NmBase)",
                   DemoMenus);
