// The sample story's save and load screen, drawn by code: "demo-saveload
// OUTDIR" writes "save.zel"/"load.zel" (39 frames: the base, the buttons
// plain and focused, a plate picture per page, the page tabs, the bottom
// buttons), their masks "save.msk"/"load.msk" and the item maps
// "saveip.msk"/"loadip.msk". Plain shapes labelled in the story's face.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "tools/asset_command.h"
#include "tools/asset_demo_draw.h"

namespace {

constexpr int kW = 1280, kH = 720;


struct Colour {
  int r, g, b;
};

// The pens of the labels: the screen's title, the buttons, the plates and tabs.
struct Pens {
  DemoPen title{18, 36}, button{9, 18}, small{8, 16};
};

void Label(DemoFrame* f, const DemoPen& pen, int x, int y, const char* text, Colour c) {
  DrawLabel(f, pen, x, y, text, c.r, c.g, c.b);
}
void LabelCentred(DemoFrame* f, const DemoPen& pen, int cx, int cy, const char* text, Colour c) {
  DrawLabelCentred(f, pen, cx, cy, text, c.r, c.g, c.b);
}

// A rounded panel at (x, y) of a frame, shaded from top to bottom, with a rim.
void Panel(DemoFrame* f, int x, int y, int w, int h, Colour c, Colour rim) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const double out = RoundedOutside(i, j, w, h, 8);
      if (out > 0) continue;
      const double shade = 1.0 - 0.25 * j / h;
      if (out > -2)
        f->Set(x + i, y + j, rim.r, rim.g, rim.b, 255);
      else
        f->Set(x + i, y + j, int(c.r * shade), int(c.g * shade), int(c.b * shade), 240);
    }
}

const Colour kInk{250, 248, 236};
const Colour kRim{210, 220, 235};
const Colour kPlain{52, 70, 108}, kFocused{96, 128, 184}, kCurrent{176, 132, 60};
// The plates are light, so that the dates and summaries drawn on them in the
// dark text colour read well.
const Colour kPlate{184, 196, 218}, kPlateFocused{226, 210, 160}, kPlateInk{44, 54, 78};

// The layout that the hit maps share with the pictures.
struct Button {
  i32 item;
  int x, y, w, h;
  const char* label;
};
constexpr int kTopY = 22, kBottomY = 670, kButtonW = 150, kButtonH = 38;
const Button kTopButtons[] = {{21, 560, kTopY, kButtonW, kButtonH, "表示と文字"},
                              {22, 720, kTopY, kButtonW, kButtonH, "サウンド"},
                              {0, 880, kTopY, kButtonW, kButtonH, ""},  // 23 or 24: the other mode
                              {25, 1040, kTopY, kButtonW, kButtonH, "メニュー"}};
// Below the plates on the left: the message bar stands under the screen's
// lower right (x 962 and on), and the second click of a slow double click on
// its save or load button must land on no button here.
const Button kBottomButtons[] = {{26, 138, kBottomY, kButtonW, kButtonH, "ゲームに戻る"},
                                 {27, 298, kBottomY, kButtonW, kButtonH, "タイトルへ"},
                                 {28, 458, kBottomY, kButtonW, kButtonH, "ゲーム終了"}};
constexpr int kPlatesX = 138, kPlatesY = 104, kPlateW = 492, kPlateH = 106, kRowStep = 113, kRightX = 512;
constexpr int kTabsX = 138, kTabsY = 62, kTabsW = 408, kTabsH = 36;

int TabLeft(int p) { return p == 0 ? 0 : (p == 9 ? 263 : 30 * p - 7); }
int TabRight(int p) { return p == 0 ? 23 : (p == 9 ? 408 : 30 * p + 23); }

DemoFrame ButtonFrame(const Button& b, const char* label, bool focused, const Pens& pens) {
  DemoFrame f(b.w, b.h, b.x, b.y);
  Panel(&f, 0, 0, b.w, b.h, focused ? kFocused : kPlain, kRim);
  LabelCentred(&f, pens.button, b.w / 2, b.h / 2, label, kInk);
  return f;
}

DemoFrame Base(bool load, const Pens& pens) {
  DemoFrame f(kW, kH, 0, 0);
  for (int j = 0; j < kH; ++j)
    for (int i = 0; i < kW; ++i) {
      const double t = double(j) / kH;
      f.Set(i, j, int(18 + 20 * t), int(26 + 24 * t), int(48 + 40 * t), 225);
    }
  Label(&f, pens.title, 40, 20, load ? "ロード" : "セーブ", kInk);
  return f;
}

DemoFrame Plates(int page, bool focused, const Pens& pens) {
  DemoFrame f(kRightX + kPlateW, 4 * kRowStep + kPlateH, kPlatesX, kPlatesY);
  for (int i = 0; i < 10; ++i) {
    const int ox = i >= 5 ? kRightX : 0, oy = kRowStep * (i % 5);
    Panel(&f, ox, oy, kPlateW, kPlateH, focused ? kPlateFocused : kPlate, kRim);
    // The thumbnail's well.
    for (int j = 0; j < 87; ++j)
      for (int k = 0; k < 156; ++k) f.Set(ox + 11 + k, oy + 9 + j, 12, 14, 22, 240);
    char label[24];  // "No." and any int: the compiler cannot see page < 9
    if (page < 9)
      std::snprintf(label, sizeof label, "No.%02d", page * 10 + i + 1);
    else
      std::snprintf(label, sizeof label, "%s", i < 5 ? "オート" : "クイック");
    Label(&f, pens.small, ox + kPlateW - 12 - pens.small.Width(label), oy + 6, label, kPlateInk);
  }
  return f;
}

// All ten tabs in one picture; the page draws each from its own columns.
DemoFrame Tabs(Colour c, const Pens& pens) {
  DemoFrame f(kTabsW, kTabsH, kTabsX, kTabsY);
  for (int p = 0; p < 10; ++p) {
    const int left = TabLeft(p), right = TabRight(p);
    Panel(&f, left + 1, 0, right - left - 2, kTabsH, c, kRim);
    const std::string label = p == 9 ? "オート/クイック" : std::to_string(p + 1);
    LabelCentred(&f, pens.small, (left + right) / 2, kTabsH / 2, label.c_str(), kInk);
  }
  return f;
}

std::vector<DemoFrame> Frames(bool load, const Pens& pens) {
  std::vector<DemoFrame> v;
  v.push_back(Base(load, pens));
  Button other = kTopButtons[2];
  const char* otherLabel = load ? "セーブ" : "ロード";
  for (const Button& b : {kTopButtons[0], kTopButtons[1], other, kTopButtons[3]}) {
    const char* label = b.item == 0 ? otherLabel : b.label;
    v.push_back(ButtonFrame(b, label, false, pens));
    v.push_back(ButtonFrame(b, label, true, pens));
  }
  for (int p = 0; p < 10; ++p) {
    v.push_back(Plates(p, false, pens));
    v.push_back(Plates(p, true, pens));
  }
  v.push_back(Tabs(kPlain, pens));
  v.push_back(Tabs(kFocused, pens));
  v.push_back(Tabs(kCurrent, pens));
  for (const Button& b : kBottomButtons) {
    v.push_back(ButtonFrame(b, b.label, false, pens));
    v.push_back(ButtonFrame(b, b.label, true, pens));
  }
  // The back button at the title, where it cannot be chosen.
  DemoFrame dim(kBottomButtons[0].w, kBottomButtons[0].h, kBottomButtons[0].x, kBottomButtons[0].y);
  Panel(&dim, 0, 0, dim.w, dim.h, Colour{40, 44, 52}, Colour{90, 96, 110});
  LabelCentred(&dim, pens.button, dim.w / 2, dim.h / 2, kBottomButtons[0].label, Colour{110, 116, 128});
  v.push_back(dim);
  return v;
}

void Fill(std::vector<u8>* map, int x, int y, int w, int h, u8 id) {
  for (int j = y; j < y + h && j < kH; ++j)
    for (int i = x; i < x + w && i < kW; ++i) (*map)[size_t(j) * kW + i] = id;
}

std::vector<u8> HitMap(bool load) {
  std::vector<u8> map(size_t(kW) * kH, 0);
  for (int i = 0; i < 10; ++i)
    Fill(&map, kPlatesX + (i >= 5 ? kRightX : 0), kPlatesY + kRowStep * (i % 5), kPlateW, kPlateH, u8(1 + i));
  for (int p = 0; p < 10; ++p) Fill(&map, kTabsX + TabLeft(p), kTabsY, TabRight(p) - TabLeft(p), kTabsH, u8(11 + p));
  for (const Button& b : kTopButtons) Fill(&map, b.x, b.y, b.w, b.h, u8(b.item ? b.item : (load ? 23 : 24)));
  for (const Button& b : kBottomButtons) Fill(&map, b.x, b.y, b.w, b.h, u8(b.item));
  return map;
}

bool WriteMode(const std::string& dir, bool load, const Pens& pens) {
  const std::string name = load ? "load" : "save";
  return WriteDemoFrames(dir, name, Frames(load, pens), "demo-saveload") &&
         WriteDemoHitMap(dir + "/" + name + "ip.msk", kW, kH, HitMap(load), "demo-saveload");
}

int DemoSaveLoad(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-saveload OUTDIR\n");
    return 2;
  }
  if (!HostMakeDirs(args[0])) {
    fprintf(stderr, "demo-saveload: cannot make %s: %s\n", args[0].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  const Pens pens;
  for (const DemoPen* pen : {&pens.title, &pens.button, &pens.small})
    if (!DemoPenReady(*pen, "demo-saveload")) return 1;
  return WriteMode(args[0], false, pens) && WriteMode(args[0], true, pens) ? 0 : 1;
}

}  // namespace

KELT_ASSET_COMMAND("demo-saveload",
                   "OUTDIR  the sample story's save and load screen (save/load.zel and .msk, saveip/loadip.msk)",
                   DemoSaveLoad);
