// The sample story's message-window skins, drawn by code: "demo-window OUTDIR"
// writes "WinBase0.zel"/"WinBase0.msk" (a framed window) and "WinBase1.*" (the
// simple window), each 37 frames with their placements, and the bar hit masks
// "Winip0.msk"/"Winip1.msk".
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

Frame Plate(int w, int h, int x, int y, u8 r, u8 g, u8 b, u8 m) {
  Frame f(w, h, x, y);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) f.Set(i, j, r, g, b, m);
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

bool WriteFile(const std::string& path, const std::vector<u8>& bytes) {
  return HostWriteFileAtomic(path, bytes.data(), bytes.size());
}

bool WriteSkin(const std::string& dir, int style) {
  std::vector<Frame> frames;
  frames.push_back(Base(style));
  // Frames 2-34: the message-bar buttons' states (ten disabled, ten normal,
  // ten hover, three active), small plates at the right of the window.
  for (int i = 0; i < 33; ++i) {
    const int b = i % 10;
    const u8 shade = u8(i < 10 ? 70 : i < 20 ? 130 : 200);
    frames.push_back(Plate(22, 14, 1004 + b * 26, 196, shade, u8(shade + 20), u8(shade + 40 > 255 ? 255 : shade + 40), 200));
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
  ZelWriteFrame hitFrame{1280, 224, 0, 0, 0, std::vector<u8>(1280 * 224, 0), GreyPalette()};
  if (!ZelBuild("ZELF", 24, pictures, &zel, &error) || !ZelBuild("ZELF", 8, masks, &msk, &error) ||
      !ZelBuild("ZELF", 8, {hitFrame}, &hit, &error)) {
    fprintf(stderr, "demo-window: %s\n", error.c_str());
    return false;
  }
  const std::string n = std::to_string(style);
  return WriteFile(dir + "/WinBase" + n + ".zel", zel) && WriteFile(dir + "/WinBase" + n + ".msk", msk) &&
         WriteFile(dir + "/Winip" + n + ".msk", hit);
}

int DemoWindow(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-window OUTDIR\n");
    return 2;
  }
  if (!HostMakeDirs(args[0])) {
    fprintf(stderr, "demo-window: cannot make %s\n", args[0].c_str());
    return 1;
  }
  for (int style : {0, 1})
    if (!WriteSkin(args[0], style)) return 1;
  return 0;
}

}  // namespace

KELT_ASSET_COMMAND("demo-window", "OUTDIR  the sample story's message-window skins (WinBase%d, Winip%d)", DemoWindow);
