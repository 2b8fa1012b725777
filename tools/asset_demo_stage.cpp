// The sample story's stage: two backgrounds, two characters with their
// masks, a small animated lantern and a screen-wide branch that hangs in
// front of the stage as its depth picture, drawn by code (gradients, shapes and
// silhouettes). "demo-stage OUTDIR" writes NAME.png and NAME.msk.png;
// "anm-encode" writes an animation's sequences.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/png_file.h"
#include "platform/host/host_files.h"
#include "script/stage/plane_anim.h"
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
      const double body = coat ? Box(x, y, 90 + (y - 190) * 0.15, 190, 230 - (y - 190) * 0.15, 560)
                               : Box(x, y, 100, 190, 220, 360) + Box(x, y, 100 - (y - 360) * 0.3, 360,
                                                                    220 + (y - 360) * 0.3, 540);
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
  bool ok = WriteImage(dir, "bg_hill", Background(0.0)) && WriteImage(dir, "bg_dusk", Background(1.0));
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
                   "OUTDIR  the sample story's backgrounds, characters, lantern, branches, weather filter and sparkles "
                   "(PNG)",
                   DemoStage);
KELT_ASSET_COMMAND("anm-encode", "OUT.anm IMAGE SEQ...  an animation; SEQ is \"[L]FRAME,MS[,FADE%] ...\"",
                   AnmEncode);
