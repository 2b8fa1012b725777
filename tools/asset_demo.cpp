// The sample story's fixed system pictures and masks, drawn by code: soft
// gradients and simple shapes, no text. "demo-pictures OUTDIR" writes
// NAME.png (RGB) for each picture and NAME.msk.png (grey) for each mask; the
// story's build script encodes them and packs them into the picture archive.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/png_file.h"
#include "platform/host/host_files.h"
#include "script/stage/petal_cells.h"
#include "tools/asset_command.h"
#include "tools/asset_demo_draw.h"

namespace {
constexpr double kTurn = 6.283185307179586;

struct Canvas {
  int w, h, channels;
  std::vector<u8> px;
  Canvas(int width, int height, int ch) : w(width), h(height), channels(ch), px(size_t(width) * height * ch, 0) {}
  void Set(int x, int y, u8 r, u8 g, u8 b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    u8* p = &px[(size_t(y) * w + x) * channels];
    if (channels == 1) {
      p[0] = r;
    } else {
      p[0] = r;
      p[1] = g;
      p[2] = b;
    }
  }
};

u8 Clamp(double v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); }

// Vertical blend of two colours.
void Gradient(Canvas* c, const u8 top[3], const u8 bottom[3]) {
  for (int y = 0; y < c->h; ++y) {
    double t = c->h > 1 ? double(y) / (c->h - 1) : 0;
    for (int x = 0; x < c->w; ++x)
      c->Set(x, y, Clamp(top[0] + (bottom[0] - top[0]) * t), Clamp(top[1] + (bottom[1] - top[1]) * t),
             Clamp(top[2] + (bottom[2] - top[2]) * t));
  }
}

// A grey level per pixel from a function of the pixel's position.
template <typename F>
void Shade(Canvas* c, F level) {
  for (int y = 0; y < c->h; ++y)
    for (int x = 0; x < c->w; ++x) {
      u8 v = Clamp(level(x, y));
      c->Set(x, y, v, v, v);
    }
}

// Soft round spot: 255 at the centre, 0 at radius r.
double Spot(double x, double y, double cx, double cy, double r) {
  double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
  return d >= r ? 0 : 255.0 * (1 - d / r);
}

// A five-petal blossom inside a cell.
double Petal(double x, double y, double cx, double cy, double r) {
  double dx = x - cx, dy = y - cy;
  double d = std::sqrt(dx * dx + dy * dy);
  double a = std::atan2(dy, dx);
  double edge = r * (0.6 + 0.4 * std::fabs(std::cos(2.5 * a)));
  return d >= edge ? 0 : 255.0 * (1 - 0.5 * d / edge);
}

struct Written {
  std::string dir;
  bool ok = true;
  void Picture(const std::string& name, const Canvas& c) {
    ok &= WritePngFile(dir + "/" + name + ".png", 3, u32(c.w), u32(c.h), c.px.data());
  }
  void Mask(const std::string& name, const Canvas& c) {
    ok &= WritePngFile(dir + "/" + name + ".msk.png", 1, u32(c.w), u32(c.h), c.px.data());
  }
};

// A picture and its mask of the same size: a tinted gradient where the mask
// gives the shape.
// A label, when given, is written in dark ink over the picture's top 21 rows.
template <typename F>
void PictureWithMask(Written* out, const std::string& name, int w, int h, const u8 top[3], const u8 bottom[3],
                     F level, bool withPicture = true, bool withMask = true, const char* label = nullptr) {
  if (withPicture) {
    Canvas pic(w, h, 3);
    Gradient(&pic, top, bottom);
    if (label) {
      const DemoPen pen(6, 12);
      out->ok &= DemoPenReady(pen, "demo-pictures");
      pen.Draw((w - pen.Width(label)) / 2, 4, label, [&](int x, int y, int a) {
        if (x < 0 || y < 0 || x >= w || y >= 21) return;
        u8* p = &pic.px[(size_t(y) * w + x) * 3];
        for (int k = 0; k < 3; ++k) p[k] = u8((p[k] * (255 - a) + 70 * a) / 255);
      });
    }
    out->Picture(name, pic);
  }
  if (withMask) {
    Canvas mask(w, h, 1);
    Shade(&mask, level);
    out->Mask(name, mask);
  }
}

void DrawAll(Written* out) {
  const u8 white[3] = {255, 255, 255}, pale[3] = {214, 230, 255};
  const u8 rainTop[3] = {190, 205, 230}, rainBottom[3] = {120, 140, 180};
  const u8 pinkTop[3] = {255, 214, 228}, pinkBottom[3] = {240, 160, 190};
  const u8 sunTop[3] = {255, 246, 200}, sunBottom[3] = {255, 196, 120};
  const u8 nightTop[3] = {20, 28, 60}, nightBottom[3] = {60, 40, 90};
  const u8 inkTop[3] = {16, 16, 24}, inkBottom[3] = {40, 40, 56};
  const u8 goldTop[3] = {255, 220, 120}, goldBottom[3] = {230, 150, 40};

  // Click-wait icon: eight frames of 36x27 side by side, a dot that grows and fades.
  PictureWithMask(out, "clkwait", 288, 27, white, pale, [](int x, int y) {
    int frame = x / 36;
    double r = 6 + frame % 4 * 1.5;
    return Spot(x % 36, y, 18, 13.5, r) * (frame < 4 ? 1.0 : 0.6);
  });

  // Weather: snow flakes in cells of 14, 28 and 57 pixels.
  PictureWithMask(out, "snow", 172, 116, white, pale, [](int x, int y) {
    if (y < 14) return Spot(x % 14, y, 7, 7, 6);
    if (y < 42) return Spot(x % 28, y - 14, 14, 14, 12);
    if (y < 101) return Spot(x % 57, y - 42, 28, 29, 26) * 0.8;
    return Spot(x % 14, y - 101, 7, 7, 5);
  });
  PictureWithMask(out, "rain", 4, 298, rainTop, rainBottom, [](int, int y) { return 60 + 150.0 * y / 298; });
  PictureWithMask(out, "rain2", 4, 298, rainBottom, rainTop, [](int, int) { return 0.0; }, true, false);
  PictureWithMask(out, "rain3", 452, 518, rainTop, rainBottom, [](int x, int y) {
    // Slanted streaks.
    int s = (x + y / 3) % 25;
    return s < 2 ? 180.0 : 0.0;
  });
  PictureWithMask(out, "sun", 408, 484, sunTop, sunBottom,
                  [](int x, int y) { return Spot(x, y, 204, 242, 200); });
  PictureWithMask(out, "light", 128, 128, goldTop, goldBottom, [](int, int) { return 0.0; }, true, false);
  // Cherry blossoms: one picture per depth layer, the six petal shapes side
  // by side, each shape's frames below each other (the petal turning).
  const char* sakuraNames[3] = {"sakura_l", "sakura_m", "sakura_s"};
  for (int layer = 0; layer < 3; ++layer) {
    int w = 0, h = 0;
    for (int shape = 0; shape < 6; ++shape) {
      w = std::max(w, kPetalCellX[layer][shape] + kPetalCellSize[layer][shape].x);
      h = std::max(h, kPetalFrameCount[shape] * kPetalCellSize[layer][shape].y);
    }
    PictureWithMask(out, sakuraNames[layer], w, h, pinkTop, pinkBottom, [layer](int x, int y) {
      for (int shape = 5; shape >= 0; --shape) {
        const Point cell = kPetalCellSize[layer][shape];
        if (x < kPetalCellX[layer][shape]) continue;
        const int frame = y / cell.y;
        if (frame >= kPetalFrameCount[shape]) return 0.0;
        const double turn = std::cos(kTurn * frame / kPetalFrameCount[shape]);
        const double cx = cell.x / 2.0, cy = cell.y / 2.0;
        const double px = x - kPetalCellX[layer][shape] - cx, py = y % cell.y - cy;
        return Petal(cx + px / std::max(std::fabs(turn), 0.3), cy + py, cx, cy, std::min(cx, cy) * 0.9);
      }
      return 0.0;
    });
  }

  // Novel window: a dark veil over the whole picture with a soft border.
  PictureWithMask(out, "novel", 1280, 720, nightTop, nightBottom, [](int x, int y) {
    int d = std::min(std::min(x, 1279 - x), std::min(y, 719 - y));
    return d < 40 ? 100 + d * 2.0 : 180.0;
  });
  // Dialog backdrop filter: darker towards the edges.
  PictureWithMask(out, "tdfilt", 1280, 720, inkTop, inkBottom,
                  [](int x, int y) { return 120 + 100 * std::hypot((x - 640) / 640.0, (y - 360) / 360.0) / 1.42; });
  // The "new" badge: a tab saying "newest" (the save screen's newest entry
  // shows the tab) and a small star below it (the keyword list's).
  PictureWithMask(out, "new", 52, 40, goldTop, goldBottom, [](int x, int y) {
    if (y < 21) return (x > 2 && x < 49 && y > 1 && y < 19) ? 230.0 : 0.0;
    return Spot(x, y, 9, 25, 8);
  }, true, true, "最新");
  // Chat window: a rounded panel; its noise companion a fine pattern.
  PictureWithMask(out, "chatwnd", 272, 288, nightTop, inkBottom, [](int x, int y) {
    int d = std::min(std::min(x, 271 - x), std::min(y, 287 - y));
    return d < 8 ? d * 30.0 : 220.0;
  });
  {
    // A 64x64 tile of grain repeated, which keeps the archive small.
    std::vector<u8> tile(64 * 64);
    unsigned seed = 12345;
    for (u8& t : tile) {
      seed = seed * 1103515245u + 12345u;
      t = u8(96 + ((seed >> 16) & 63));
    }
    Canvas noise(1280, 720, 3);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) {
        u8 v = tile[(y % 64) * 64 + x % 64];
        noise.Set(x, y, v, v, v);
      }
    out->Picture("chatns", noise);
  }

  // Transition rule mask: a diagonal sweep with ripples.
  {
    Canvas m(1280, 720, 1);
    Shade(&m, [](int x, int y) { return (x + y) * 255.0 / 1999 + 8 * std::sin(x / 23.0) * std::cos(y / 31.0); });
    out->Mask("SaveEf", m);
  }
  // The story's own rule masks: a soft-edged wipe from the left and an iris
  // opening from the centre.
  {
    Canvas m(1280, 720, 1);
    Shade(&m, [](int x, int y) { return x * 255.0 / 1279 + 10 * std::sin(y / 17.0); });
    out->Mask("wipe", m);
    Canvas iris(1280, 720, 1);
    Shade(&iris, [](int x, int y) { return std::hypot(x - 640.0, y - 360.0) * 255.0 / 735; });
    out->Mask("iris", iris);
  }
  // Fog: soft clouds of overlapping spots. The stage tiles it, so each spot
  // wraps around the edges and the copies meet without a seam.
  {
    Canvas m(800, 600, 1);
    Shade(&m, [](int x, int y) {
      double v = 0;
      for (int k = 0; k < 7; ++k) {
        const double cx = 60 + 110 * k, cy = 300 + 180 * std::sin(k * 1.7);
        const double dx = std::fabs(x - cx), dy = std::fabs(y - cy);
        v += Spot(std::min(dx, 800 - dx), std::min(dy, 600 - dy), 0, 0, 220) * 0.45;
      }
      return v;
    });
    out->Mask("fog", m);
  }
}

int DemoPictures(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-pictures OUTDIR\n");
    return 2;
  }
  if (!HostMakeDirs(args[0])) {
    fprintf(stderr, "demo-pictures: cannot make %s: %s\n", args[0].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  Written out;
  out.dir = args[0];
  DrawAll(&out);
  if (!out.ok) {
    fprintf(stderr, "demo-pictures: cannot write into %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}
}  // namespace

KELT_ASSET_COMMAND("demo-pictures", "OUTDIR  the sample story's system pictures (NAME.png) and masks (NAME.msk.png)",
                   DemoPictures);
