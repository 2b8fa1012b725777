// The sample story's glossary screens, drawn by code: "demo-glossary OUTDIR"
// writes the keyword window ("key_w.zel" with its masks "key_w.msk" and hit
// map "key_wi.msk") and the dictionary ("key_d.zel", "key_d.msk",
// "key_di.msk"). Buttons carry signs, not words: an arrow back to the story,
// a house for the title, a cross for quitting, lines for the list,
// triangles for scrolling and paging; the category tabs carry their names.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "tools/asset_command.h"
#include "tools/asset_demo_draw.h"

namespace {

struct Box {
  int x, y, w, h;
};

using Frame = DemoFrame;

// A sign drawn inside a button: true where the sign's ink is, in a unit
// square (u, v from 0 to 1).
typedef std::function<bool(double u, double v)> Sign;

bool Line(double u, double v, double u0, double v0, double u1, double v1, double width) {
  const double du = u1 - u0, dv = v1 - v0;
  const double t = std::clamp(((u - u0) * du + (v - v0) * dv) / (du * du + dv * dv), 0.0, 1.0);
  return std::hypot(u - (u0 + t * du), v - (v0 + t * dv)) < width;
}
bool Triangle(double u, double v, int dir) {  // 0 up, 1 down, 2 left, 3 right
  const double a = dir == 0 ? 1 - v : dir == 1 ? v : dir == 2 ? 1 - u : u;  // along the point
  const double b = dir < 2 ? u : v;
  return a > 0.2 && a < 0.8 && std::fabs(b - 0.5) < (0.8 - a) * 0.6;
}
const Sign kBack = [](double u, double v) {
  return Line(u, v, 0.25, 0.5, 0.75, 0.5, 0.06) || Line(u, v, 0.25, 0.5, 0.45, 0.3, 0.06) ||
         Line(u, v, 0.25, 0.5, 0.45, 0.7, 0.06);
};
const Sign kHouse = [](double u, double v) {
  return Line(u, v, 0.3, 0.45, 0.5, 0.25, 0.05) || Line(u, v, 0.5, 0.25, 0.7, 0.45, 0.05) ||
         (u > 0.36 && u < 0.64 && v > 0.45 && v < 0.75 && !(u > 0.45 && u < 0.55 && v > 0.58));
};
const Sign kCross = [](double u, double v) {
  return Line(u, v, 0.32, 0.28, 0.68, 0.72, 0.06) || Line(u, v, 0.68, 0.28, 0.32, 0.72, 0.06);
};
const Sign kList = [](double u, double v) {
  return Line(u, v, 0.3, 0.3, 0.7, 0.3, 0.05) || Line(u, v, 0.3, 0.5, 0.7, 0.5, 0.05) ||
         Line(u, v, 0.3, 0.7, 0.7, 0.7, 0.05);
};
Sign Arrow(int dir) {
  return [dir](double u, double v) { return Triangle(u, v, dir); };
}
struct Look {
  int r, g, b;  // fill
  int alpha;    // mask inside the shape
};
constexpr Look kPlain{70, 90, 140, 220};
constexpr Look kFocused{240, 200, 110, 245};
constexpr Look kHighlight{120, 150, 220, 150};
constexpr Look kTab{230, 150, 90, 235};

// The categories 0-9: the sample story lists its people in 0 and its places in 1.
const char* const kCategoryNames[10] = {"人物", "場所", "道具", "出来事", "言葉",
                                        "自然", "季節", "町",   "歴史",   "その他"};

Frame Button(Box b, const Look& look, const Sign& sign, const DemoPen* pen = nullptr, const char* label = nullptr) {
  Frame f(b.w, b.h, b.x, b.y);
  for (int j = 0; j < b.h; ++j)
    for (int i = 0; i < b.w; ++i) {
      const double out = RoundedOutside(i, j, b.w, b.h, std::min(b.w, b.h) * 0.25);
      if (out > 0) continue;
      const double shade = 0.75 + 0.25 * (1 - double(j) / b.h);
      int r = int(look.r * shade), g = int(look.g * shade), bl = int(look.b * shade);
      if (out > -2) r = g = bl = 235;
      const double s = std::min(b.w, b.h);
      const double u = 0.5 + (i - b.w / 2.0) / s, v = double(j) / b.h;
      if (sign && sign(u, v)) r = g = bl = 250;
      f.Set(i, j, r, g, bl, out > -1 ? look.alpha / 2 : look.alpha);
    }
  if (pen && label) DrawLabelCentred(&f, *pen, b.w / 2, b.h / 2, label, 250, 250, 245);
  return f;
}

// The base: a deep panel over the whole screen, lighter where the text sits.
Frame Base(const std::vector<Box>& panels) {
  Frame f(1280, 720, 0, 0);
  for (int j = 0; j < 720; ++j)
    for (int i = 0; i < 1280; ++i) f.Set(i, j, 18 + j / 24, 22 + j / 30, 48 + j / 16, 170);
  for (const Box& p : panels)
    for (int j = 0; j < p.h; ++j)
      for (int i = 0; i < p.w; ++i) {
        if (RoundedOutside(i, j, p.w, p.h, 14) > 0) continue;
        f.Set(p.x + i, p.y + j, 28, 34, 70, 235);
      }
  return f;
}

// The picture, its masks and a hit map whose bytes are the items' ids.
bool WriteSet(const std::string& dir, const std::string& name, const std::vector<Frame>& frames,
              const std::vector<std::pair<Box, int>>& items) {
  std::vector<u8> hit(size_t(1280) * 720, 0);
  for (const auto& [b, id] : items)
    for (int j = b.y; j < b.y + b.h; ++j)
      for (int i = b.x; i < b.x + b.w; ++i) hit[size_t(j) * 1280 + i] = u8(id);
  return WriteDemoFrames(dir, name, frames, "demo-glossary") &&
         WriteDemoHitMap(dir + "/" + name + "i.msk", 1280, 720, hit, "demo-glossary");
}

// The keyword window: list rows at y 48 + 42 i with text from x 140 (the
// "new" badge at x 108), the ten category tabs to their left, the scroll
// buttons to their right and the three buttons below.
bool KeywordWindow(const std::string& dir, const DemoPen& pen) {
  const Box items[3] = {{100, 600, 160, 56}, {290, 600, 160, 56}, {480, 600, 160, 56}};
  const Sign signs[3] = {kBack, kHouse, kCross};
  const Box up{740, 44, 56, 56}, down{740, 440, 56, 56};
  auto row = [](int i) { return Box{100, 44 + 42 * i, 620, 32}; };
  auto tab = [](int k) { return Box{8, 44 + 42 * k, 84, 32}; };
  std::vector<Frame> f;
  f.push_back(Base({{96, 36, 720, 470}, {4, 36, 92, 430}}));
  for (int k = 0; k < 3; ++k) f.push_back(Button(items[k], kPlain, signs[k]));
  for (int k = 0; k < 3; ++k) f.push_back(Button(items[k], kFocused, signs[k]));
  f.push_back(Button(up, kPlain, Arrow(0)));
  f.push_back(Button(down, kPlain, Arrow(1)));
  f.push_back(Button(up, kFocused, Arrow(0)));
  f.push_back(Button(down, kFocused, Arrow(1)));
  for (int i = 0; i < 11; ++i) f.push_back(Button(row(i), kHighlight, nullptr));
  for (int k = 0; k < 10; ++k) f.push_back(Button(tab(k), kFocused, nullptr, &pen, kCategoryNames[k]));
  for (int k = 0; k < 10; ++k) f.push_back(Button(tab(k), kTab, nullptr, &pen, kCategoryNames[k]));
  std::vector<std::pair<Box, int>> hits;
  for (int k = 0; k < 3; ++k) hits.push_back({items[k], k + 1});
  hits.push_back({up, 4});
  hits.push_back({down, 5});
  for (int k = 0; k < 10; ++k) hits.push_back({tab(k), 6 + k});
  for (int i = 0; i < 11; ++i) hits.push_back({row(i), 16 + i});
  // Unfocused tabs are part of the base, so that every category shows.
  for (int k = 0; k < 10; ++k) {
    const Frame t = Button(tab(k), kPlain, nullptr, &pen, kCategoryNames[k]);
    for (int j = 0; j < t.h; ++j)
      for (int i = 0; i < t.w; ++i) {
        const size_t s = size_t(j) * t.w + i;
        if (!t.mask[s]) continue;
        const u8* p = &t.rgb[s * 3];
        f[0].Set(t.x + i, t.y + j, p[0], p[1], p[2], t.mask[s]);
      }
  }
  return WriteSet(dir, "key_w", f, hits);
}

// The dictionary: the keyword's name at (82, 50), the page number ending at
// x 700, eleven lines of text from (52, 138), the page buttons below the
// text and the four buttons at the bottom.
bool Dictionary(const std::string& dir) {
  const Box items[4] = {{232, 600, 160, 56}, {412, 600, 160, 56}, {592, 600, 160, 56}, {52, 600, 160, 56}};
  const Sign signs[4] = {kBack, kHouse, kCross, kList};
  const Box pages[2] = {{52, 500, 80, 52}, {620, 500, 80, 52}};
  std::vector<Frame> f;
  f.push_back(Base({{40, 36, 680, 44}, {40, 128, 680, 350}}));
  for (int k = 0; k < 4; ++k) f.push_back(Button(items[k], kPlain, signs[k]));
  for (int k = 0; k < 4; ++k) f.push_back(Button(items[k], kFocused, signs[k]));
  for (int k = 0; k < 2; ++k) f.push_back(Button(pages[k], kPlain, Arrow(k == 0 ? 2 : 3)));
  for (int k = 0; k < 2; ++k) f.push_back(Button(pages[k], kFocused, Arrow(k == 0 ? 2 : 3)));
  std::vector<std::pair<Box, int>> hits;
  for (int k = 0; k < 4; ++k) hits.push_back({items[k], k + 1});
  hits.push_back({pages[0], 5});
  hits.push_back({pages[1], 6});
  return WriteSet(dir, "key_d", f, hits);
}

int DemoGlossary(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-glossary OUTDIR\n");
    return 2;
  }
  if (!HostMakeDirs(args[0])) {
    fprintf(stderr, "demo-glossary: cannot make %s: %s\n", args[0].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  const DemoPen pen(8, 16);
  if (!DemoPenReady(pen, "demo-glossary")) return 1;
  return KeywordWindow(args[0], pen) && Dictionary(args[0]) ? 0 : 1;
}

}  // namespace

KELT_ASSET_COMMAND("demo-glossary", "OUTDIR  the sample story's keyword window and dictionary (key_w*, key_d*)",
                   DemoGlossary);
