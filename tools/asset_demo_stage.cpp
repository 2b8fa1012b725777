// The sample story's stage: the backgrounds of every scene (the maker's
// card, the morning room with the outside its window's view pans over, the
// crossroads with its signpost, the hill by day and at dusk, the porch and
// the night of the title), two characters with their masks, a small
// animated lantern and a screen-wide branch that hangs in front of the stage
// as its depth picture, drawn by code (gradients, shapes and silhouettes).
// "demo-stage OUTDIR" writes NAME.png and NAME.msk.png; "anm-encode" writes
// an animation's sequences.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/png_file.h"
#include "platform/host/host_files.h"
#include "script/stage/anm_file.h"
#include "tools/asset_command.h"
#include "tools/demo_image.h"

namespace {

double Mix(double a, double b, double t) { return a + (b - a) * t; }

// 0-1 inside an ellipse with a soft edge of about two pixels.
double Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double d = std::hypot((x - cx) / rx, (y - cy) / ry);
  return std::clamp((1.0 - d) * std::min(rx, ry) / 2.0, 0.0, 1.0);
}

double Box(double x, double y, double l, double t, double r, double b) {
  return std::clamp(std::min(std::min(x - l, r - x), std::min(y - t, b - y)) / 2.0, 0.0, 1.0);
}

// A sky over rolling hills; time 0 morning, 1 dusk.
Image Background(double dusk) {
  Image img(1280, 720, 3);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const double t = y / 719.0;
      double r = Mix(Mix(120, 60, dusk), Mix(230, 250, dusk), t), g = Mix(Mix(180, 40, dusk), Mix(240, 150, dusk), t),
             b = Mix(Mix(250, 110, dusk), Mix(255, 120, dusk), t);
      const double hill1 = 470 + 40 * std::sin(x / 170.0) + 20 * std::sin(x / 53.0 + 1);
      const double hill2 = 560 + 30 * std::sin(x / 120.0 + 2);
      if (y > hill1) r = Mix(70, 60, dusk), g = Mix(150, 80, dusk), b = Mix(80, 90, dusk);
      if (y > hill2) r = Mix(50, 40, dusk), g = Mix(110, 60, dusk), b = Mix(60, 70, dusk);
      const double sun = Ellipse(x, y, Mix(1000, 300, dusk), Mix(140, 420, dusk), 60, 60);
      u8* p = img.At(x, y);
      p[0] = Clamp(Mix(r, 255, sun));
      p[1] = Clamp(Mix(g, Mix(240, 170, dusk), sun));
      p[2] = Clamp(Mix(b, Mix(200, 90, dusk), sun));
    }
  return img;
}

// A standing figure: head, hair, body and a skirt or coat; the mask is the silhouette.
void Character(const u8 hair[3], const u8 cloth[3], bool coat, Image* pic, Image* mask) {
  for (int y = 0; y < pic->h; ++y)
    for (int x = 0; x < pic->w; ++x) {
      const double head = Ellipse(x, y, 160, 110, 62, 72);
      const double hairCap = Ellipse(x, y, 160, 90, 70, 66) * (y < 110 ? 1.0 : 0.0);
      const double neck = Box(x, y, 145, 170, 175, 200);
      // The bodice and the skirt overlap at the waist: two boxes that only met
      // there left a transparent row between them.
      const double body = coat ? Box(x, y, 90 + (y - 190) * 0.15, 190, 230 - (y - 190) * 0.15, 560)
                               : std::max(Box(x, y, 100, 190, 220, 368),
                                          Box(x, y, 100 - (y - 352) * 0.3, 352, 220 + (y - 352) * 0.3, 540));
      const double a = std::clamp(std::max(std::max(head, hairCap), std::max(neck, body)), 0.0, 1.0);
      double r = 0, g = 0, b = 0;
      if (std::max(head, neck) > 0) r = 250, g = 220, b = 200;
      if (hairCap > 0.5) r = hair[0], g = hair[1], b = hair[2];
      if (body > 0 && y >= 190) {
        const double shade = 0.75 + 0.25 * std::cos((x - 160) / 80.0);
        r = cloth[0] * shade, g = cloth[1] * shade, b = cloth[2] * shade;
      }
      if (head > 0 && y > 100 && y < 118 && (std::abs(x - 135) < 6 || std::abs(x - 185) < 6)) r = g = b = 40;
      u8* p = pic->At(x, y);
      p[0] = Clamp(r), p[1] = Clamp(g), p[2] = Clamp(b);
      *mask->At(x, y) = Clamp(a * 255);
    }
}

// The lantern: frame 1 the lantern itself, frames 2-4 its flame at three sizes.
void Lantern(Image* frame1, Image* mask, std::vector<Image>* flames) {
  for (int y = 0; y < frame1->h; ++y)
    for (int x = 0; x < frame1->w; ++x) {
      const double body = Box(x, y, 20, 40, 100, 150), top = Box(x, y, 35, 20, 85, 42), handle = Ellipse(x, y, 60, 18, 22, 16);
      const double a = std::max(std::max(body, top), handle * (y < 22 ? 1.0 : 0.0));
      u8* p = frame1->At(x, y);
      const bool glass = Box(x, y, 30, 50, 90, 140) > 0.5;
      p[0] = glass ? 255 : 90, p[1] = glass ? 230 : 60, p[2] = glass ? 170 : 40;
      *mask->At(x, y) = Clamp(a * 255);
    }
  for (int k = 0; k < 3; ++k) {
    Image f(40, 60, 3);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 40; ++x) {
        const double s = Ellipse(x, y, 20, 34 - k * 3, 8 + k * 3, 14 + k * 5);
        u8* p = f.At(x, y);
        p[0] = Clamp(Mix(255, 255, s)), p[1] = Clamp(Mix(230, 140 + 40 * k, s)), p[2] = Clamp(Mix(170, 30, s));
      }
    flames->push_back(std::move(f));
  }
}

// The hill seen from under a porch on a grey day: a dark eave across the
// top and a post at the right. The filter (grey 255 where particles must
// not fall) is the eave and the post.
void Porch(Image* pic, Image* filter) {
  const Image hill = Background(0.35);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const u8* h = &hill.px[(size_t(y) * 1280 + x) * 3];
      const double eave = 70 + x * 0.03, post = 1170;
      const bool wood = y < eave || (x > post && x < post + 60);
      const double grain = 0.85 + 0.15 * std::sin(x / 9.0 + y / 40.0);
      u8* p = pic->At(x, y);
      for (int c = 0; c < 3; ++c) p[c] = wood ? Clamp((c == 0 ? 90 : c == 1 ? 60 : 40) * grain) : Clamp(h[c] * 0.8);
      *filter->At(x, y) = wood ? 255 : 0;
    }
}

// The sparkles: eight 8x8 cells side by side, a four-pointed star in
// warm and cool colours; the mask is the star.
void Sparkles(Image* pic, Image* mask) {
  const u8 colours[8][3] = {{255, 240, 160}, {255, 255, 255}, {180, 220, 255}, {255, 190, 220},
                            {200, 255, 200}, {255, 210, 120}, {220, 200, 255}, {255, 255, 200}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) {
      const double dx = std::fabs(x % 8 - 3.5), dy = std::fabs(y - 3.5);
      const double star = std::clamp(1.3 - std::min(dx, dy) / 1.5 - std::max(dx, dy) / 5.0, 0.0, 1.0);
      u8* p = pic->At(x, y);
      for (int c = 0; c < 3; ++c) p[c] = colours[x / 8][c];
      *mask->At(x, y) = Clamp(star * 255);
    }
}

// Leaves on two branches reaching in from the top corners, as a depth picture
// over the whole screen; the mask is the leaves and the twigs.
void Branches(Image* pic, Image* mask) {
  for (int y = 0; y < pic->h; ++y)
    for (int x = 0; x < pic->w; ++x) {
      double a = 0, shade = 0;
      for (int side = 0; side < 2; ++side) {
        // Each branch bends down from its corner; its leaves sit along it.
        const double bx = side ? 1279 - x : x;
        const double curve = 30 + bx * 0.25 + bx * bx * 0.0006;
        if (bx < 360) a = std::max(a, std::clamp((4.0 - std::fabs(y - curve)) / 2.0, 0.0, 1.0));
        for (int k = 0; k < 9; ++k) {
          const double lx = 20 + k * 40.0, ly = 30 + lx * 0.25 + lx * lx * 0.0006 + (k % 2 ? 14 : -14);
          const double leaf = Ellipse(bx, y, lx, ly, 22, 11);
          if (leaf > a) shade = 0.6 + 0.4 * ((k * 37) % 10) / 10.0;
          a = std::max(a, leaf);
        }
      }
      u8* p = pic->At(x, y);
      p[0] = Clamp(30 * shade), p[1] = Clamp(110 * shade + 20), p[2] = Clamp(40 * shade);
      *mask->At(x, y) = Clamp(a * 255);
    }
}

// The maker's card: a gold ring on deep blue.
Image Card() {
  Image img(1280, 720, 3);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const double ring = std::clamp((14.0 - std::fabs(std::hypot(x - 640.0, y - 330.0) - 120.0)) / 2.0, 0.0, 1.0);
      const double dot = Ellipse(x, y, 640, 330, 40, 40);
      const double a = std::max(ring, dot);
      u8* p = img.At(x, y);
      p[0] = Clamp(Mix(20, 230, a)), p[1] = Clamp(Mix(24 + y / 24.0, 190, a)), p[2] = Clamp(Mix(60 + y / 12.0, 90, a));
    }
  return img;
}

// The room of the first morning: a warm wall and floor, a window whose
// pane (black here) the view fills with the outside.
constexpr int kPaneL = 450, kPaneT = 110, kPaneR = 830, kPaneB = 390;
Image Room() {
  Image img(1280, 720, 3);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      u8* p = img.At(x, y);
      const double light = 1.0 - 0.3 * std::hypot(x - 640.0, y - 250.0) / 730.0;
      if (y > 560) {
        const double plank = (x / 160 + (y / 40) % 2) % 2 ? 0.9 : 1.0;
        p[0] = Clamp(150 * plank * light), p[1] = Clamp(100 * plank * light), p[2] = Clamp(60 * plank * light);
      } else {
        p[0] = Clamp(235 * light), p[1] = Clamp(215 * light), p[2] = Clamp(180 * light);
      }
      const bool frame = x >= kPaneL - 20 && x < kPaneR + 20 && y >= kPaneT - 20 && y < kPaneB + 20;
      const bool pane = x >= kPaneL && x < kPaneR && y >= kPaneT && y < kPaneB;
      const bool bar = pane && std::abs(x - (kPaneL + kPaneR) / 2) < 5;
      if (frame) p[0] = 120, p[1] = 80, p[2] = 50;
      if (pane && !bar) p[0] = p[1] = p[2] = 0;
    }
  return img;
}

// What the window looks out on: a morning sky over fields and a village,
// wider than the pane so that the view can pan across it.
Image Vista() {
  Image img(1600, kPaneB - kPaneT, 3);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const double t = double(y) / img.h;
      double r = Mix(140, 230, t), g = Mix(195, 240, t), b = 250;
      const double field = 170 + 25 * std::sin(x / 140.0) + 10 * std::sin(x / 37.0);
      if (y > field) r = 90, g = 160 + 20 * std::sin(x / 60.0), b = 70;
      for (int k = 0; k < 6; ++k) {
        const double hx = 150 + k * 260;
        if (Box(x, y, hx, field - 50, hx + 70, field + 5) > 0.5) r = 200, g = 170, b = 140;
        if (y < field - 48 && y > field - 80 && std::fabs(x - hx - 35) < (y - (field - 80)) * 1.2) r = 160, g = 60, b = 50;
      }
      u8* p = img.At(x, y);
      p[0] = Clamp(r), p[1] = Clamp(g), p[2] = Clamp(b);
    }
  return img;
}

// The crossroads: a road from the foreground that forks left and right
// under a wide sky.
Image Crossroads() {
  Image img(1280, 720, 3);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const double t = y / 719.0;
      double r = Mix(110, 210, t), g = Mix(170, 225, t), b = Mix(240, 250, t);
      if (y > 300) {
        r = 80 + 30 * t, g = 140 + 30 * std::sin(x / 90.0), b = 60;
        // The road: one band up from the bottom centre, splitting at y 420.
        const double half = 30 + (y - 300) * 0.35;
        const bool trunk = y > 420 && std::fabs(x - 640) < half;
        const double lx = 640 - (420 - y) * 1.8, rx = 640 + (420 - y) * 1.8;
        const bool fork = y <= 420 && (std::fabs(x - lx) < half * 0.8 || std::fabs(x - rx) < half * 0.8);
        if (trunk || fork) r = 190, g = 170, b = 130;
      }
      u8* p = img.At(x, y);
      p[0] = Clamp(r), p[1] = Clamp(g), p[2] = Clamp(b);
    }
  return img;
}

// The title: night over the hill, stars and a moon.
Image Night() {
  Image img(1280, 720, 3);
  unsigned seed = 99;
  std::vector<std::pair<int, int>> stars;
  for (int k = 0; k < 120; ++k) {
    seed = seed * 1103515245u + 12345u;
    const int sx = int((seed >> 8) % 1280);
    seed = seed * 1103515245u + 12345u;
    stars.push_back({sx, int((seed >> 8) % 420)});
  }
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const double t = y / 719.0;
      double r = Mix(10, 40, t), g = Mix(14, 40, t), b = Mix(50, 100, t);
      if (y > 560 + 30 * std::sin(x / 150.0)) r = 15, g = 30, b = 30;
      const double moon = Ellipse(x, y, 960, 160, 50, 50);
      r = Mix(r, 250, moon), g = Mix(g, 245, moon), b = Mix(b, 210, moon);
      u8* p = img.At(x, y);
      p[0] = Clamp(r), p[1] = Clamp(g), p[2] = Clamp(b);
    }
  for (auto [sx, sy] : stars) {
    u8* p = img.At(sx, sy);
    p[0] = p[1] = p[2] = 240;
  }
  return img;
}

// A wooden signpost with two boards pointing left and right; the mask is
// its silhouette.
void Signpost(Image* pic, Image* mask) {
  for (int y = 0; y < pic->h; ++y)
    for (int x = 0; x < pic->w; ++x) {
      const double post = Box(x, y, 100, 20, 124, 300);
      const double left = std::min(Box(x, y, 20, 60, 180, 110), std::clamp((x - 20.0 - std::fabs(y - 85.0)) / 2.0, 0.0, 1.0));
      const double right = std::min(Box(x, y, 44, 130, 204, 180), std::clamp((204.0 - x - std::fabs(y - 155.0)) / 2.0, 0.0, 1.0));
      const double a = std::max(post, std::max(left, right));
      const double grain = 0.85 + 0.15 * std::sin(x / 5.0 + y / 30.0);
      u8* p = pic->At(x, y);
      p[0] = Clamp(160 * grain), p[1] = Clamp(110 * grain), p[2] = Clamp(60 * grain);
      *mask->At(x, y) = Clamp(a * 255);
    }
}

int DemoStage(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-stage OUTDIR\n");
    return 2;
  }
  if (!HostMakeDirs(args[0])) {
    fprintf(stderr, "demo-stage: cannot make %s: %s\n", args[0].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  const std::string& dir = args[0];
  bool ok = WriteImage(dir, "bg_hill", Background(0.0)) && WriteImage(dir, "bg_dusk", Background(1.0)) &&
            WriteImage(dir, "bg_card", Card()) && WriteImage(dir, "bg_room", Room()) &&
            WriteImage(dir, "vista", Vista()) && WriteImage(dir, "bg_cross", Crossroads()) &&
            WriteImage(dir, "bg_night", Night());
  Image sign(224, 300, 3), signMask(224, 300, 1);
  Signpost(&sign, &signMask);
  ok = ok && WriteImage(dir, "sign", sign) && WriteImage(dir, "sign.msk", signMask);
  const u8 minaHair[3] = {60, 40, 30}, minaCloth[3] = {200, 90, 120};
  const u8 touyaHair[3] = {30, 30, 60}, touyaCloth[3] = {60, 90, 170};
  Image pic(320, 560, 3), mask(320, 560, 1);
  Character(minaHair, minaCloth, false, &pic, &mask);
  ok = ok && WriteImage(dir, "mina", pic) && WriteImage(dir, "mina.msk", mask);
  Character(touyaHair, touyaCloth, true, &pic, &mask);
  ok = ok && WriteImage(dir, "touya", pic) && WriteImage(dir, "touya.msk", mask);
  Image lantern(120, 160, 3), lanternMask(120, 160, 1);
  std::vector<Image> flames;
  Lantern(&lantern, &lanternMask, &flames);
  ok = ok && WriteImage(dir, "lantern", lantern) && WriteImage(dir, "lantern.msk", lanternMask);
  for (size_t k = 0; k < flames.size(); ++k) ok = ok && WriteImage(dir, "lantern_f" + std::to_string(k + 2), flames[k]);
  Image porch(1280, 720, 3), porchFilter(1280, 720, 1);
  Porch(&porch, &porchFilter);
  ok = ok && WriteImage(dir, "bg_porch", porch) && WriteImage(dir, "bg_porch.fil", porchFilter);
  Image fairy(64, 8, 3), fairyMask(64, 8, 1);
  Sparkles(&fairy, &fairyMask);
  ok = ok && WriteImage(dir, "fairy", fairy) && WriteImage(dir, "fairy.msk", fairyMask);
  Image branches(1280, 720, 3), branchesMask(1280, 720, 1);
  Branches(&branches, &branchesMask);
  ok = ok && WriteImage(dir, "branches", branches) && WriteImage(dir, "branches.msk", branchesMask);
  if (!ok) {
    fprintf(stderr, "demo-stage: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

// "anm-encode OUT.anm IMAGE SEQ...": each SEQ is "[L]F,MS[,FADE] F,MS[,FADE]..."
// (L loops); at most 100 sequences of 100 entries.
int AnmEncode(const std::vector<std::string>& args) {
  if (args.size() < 2 || args[1].size() > 12 || args.size() - 2 > size_t(kAnimSequences)) {
    fprintf(stderr, "usage: kelt-asset anm-encode OUT.anm IMAGE(12 chars at most) SEQ...\n");
    return 2;
  }
  static PlaneAnimBlock block;
  memset(&block, 0, sizeof block);
  memcpy(block.name, args[1].data(), args[1].size());
  for (AnimSequence& s : block.sequences) std::fill(std::begin(s.frame), std::end(s.frame), kAnimEndMarker);
  for (size_t i = 2; i < args.size(); ++i) {
    AnimSequence& s = block.sequences[i - 2];
    const char* p = args[i].c_str();
    if (*p == 'L') s.loop = 1, ++p;
    int e = 0;
    while (*p) {
      while (*p == ' ') ++p;
      if (!*p) break;
      unsigned f = 0, ms = 0, fade = 0;
      int used = 0;
      const int got = sscanf(p, "%u,%u,%u%n", &f, &ms, &fade, &used);
      if (got < 3) {
        fade = 0;
        if (sscanf(p, "%u,%u%n", &f, &ms, &used) < 2) used = 0;
      }
      if (used == 0 || e >= kAnimEntries) {
        fprintf(stderr, "anm-encode: bad entry in \"%s\"\n", args[i].c_str());
        return 1;
      }
      s.frame[e] = f, s.durationMs[e] = ms, s.fadePercent[e] = fade;
      ++e;
      p += used;
    }
  }
  const std::vector<u8> bytes = EncodeAnm(block);
  // The host's writer says why on standard error when it cannot.
  if (!HostWriteFileAtomic(args[0], bytes.data(), bytes.size())) {
    fprintf(stderr, "anm-encode: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}

}  // namespace

KELT_ASSET_COMMAND("demo-stage",
                   "OUTDIR  the sample story's backgrounds, view, signpost, characters, lantern, branches, weather "
                   "filter and sparkles (PNG)",
                   DemoStage);
KELT_ASSET_COMMAND("anm-encode", "OUT.anm IMAGE SEQ...  an animation; SEQ is \"[L]FRAME,MS[,FADE%] ...\"",
                   AnmEncode);
