// Effect definitions and the pictures over the stage: "mat-encode" writes a
// step table, "demo-effects OUTDIR" draws the sample story's sparkle burst
// (frames and masks) and its two screen frames (sepia and television).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "script/stage/mat_file.h"
#include "tools/asset_command.h"
#include "tools/demo_image.h"

namespace {

// Frame k of 6 of the burst: a ring of eight rays that opens and thins out.
void Burst(int k, Image* pic, Image* mask) {
  // t runs from 1/6 to 1. Over the six frames the ring's radius grows from 18 to 58 while its
  // half-width shrinks from about 10.3 to 2.
  const double t = (k + 1) / 6.0, cx = pic->w / 2.0, cy = pic->h / 2.0;
  const double radius = 10 + 48 * t, width = 10 * (1.2 - t);
  for (int y = 0; y < pic->h; ++y)
    for (int x = 0; x < pic->w; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy), a = std::atan2(dy, dx);
      const double ring = std::max(0.0, 1.0 - std::abs(d - radius) / width);
      // |cos 4a| peaks every 45 degrees, which makes the eight rays, and the 12th power narrows
      // them. The second factor fades each ray to nothing 12 pixels beyond the ring.
      const double ray = std::pow(std::abs(std::cos(4 * a)), 12) * std::max(0.0, 1.0 - d / (radius + 12));
      // The + 2 keeps the divisor above zero in the last frame, where t is 1.
      const double core = std::max(0.0, 1.0 - d / (14 * (1.0 - t) + 2));
      const double v = std::min(1.0, ring * 0.8 + ray + core);
      u8* p = pic->At(x, y);
      p[0] = 255;
      p[1] = Clamp(230 + 25 * (1 - t));
      p[2] = Clamp(150 + 100 * core);
      // The burst's shape lives in the mask alone: the picture is filled with warm colour in every
      // pixel, and only blue varies across it, rising towards the core.
      mask->At(x, y)[0] = Clamp(255 * v);
    }
}

// The sepia frame: a warm paper border whose mask fades in from the edges.
void SepiaFrame(Image* pic, Image* mask) {
  for (int y = 0; y < pic->h; ++y)
    for (int x = 0; x < pic->w; ++x) {
      // Distance in pixels to the nearest edge. The mask value below is 255 at the edge and 127.5
      // at 45 pixels in; from 90 inwards it is zero or negative, and Clamp has to bring it to 0.
      const double edge = std::min(std::min(x, pic->w - 1 - x), std::min(y, pic->h - 1 - y));
      // The product of two sines stays within -8 to 8, so red ranges over 142 to 158.
      const double grain = 8 * std::sin(x * 0.13) * std::sin(y * 0.11);
      u8* p = pic->At(x, y);
      p[0] = Clamp(150 + grain), p[1] = Clamp(112 + grain), p[2] = Clamp(70 + grain);
      mask->At(x, y)[0] = Clamp(255 * (1.0 - edge / 90.0));
    }
}

// The television set: a dark casing around a screen window, with a dial on the right.
void TvFrame(Image* pic, Image* mask) {
  for (int y = 0; y < pic->h; ++y)
    for (int x = 0; x < pic->w; ++x) {
      // The window covers x 18 to 781 and y 38 to 527. Its pixels are still painted with casing
      // colour; only the mask value 0 opens it.
      const bool screen = x >= 18 && x < 782 && y >= 38 && y < 528;
      const double dial = std::hypot(x - 1030.0, y - 280.0);
      u8* p = pic->At(x, y);
      const double shade = 40 + 20 * std::sin(y * 0.02);
      p[0] = Clamp(shade + 30), p[1] = Clamp(shade + 20), p[2] = Clamp(shade + 10);
      // Paints a ring between radius 70 and 90 around (1030, 280), well clear of the window, so it
      // stays fully covered by the mask.
      if (dial < 90 && dial > 70) p[0] = p[1] = p[2] = 180;
      mask->At(x, y)[0] = screen ? 0 : 255;
    }
}

int DemoEffects(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-effects OUTDIR\n");
    return 2;
  }
  const std::string& dir = args[0];
  if (!HostMakeDirs(dir)) {
    fprintf(stderr, "demo-effects: cannot make %s: %s\n", dir.c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  // Once a write fails, ok short-circuits the writes that follow, and the single message at the
  // end reports it.
  bool ok = true;
  for (int k = 0; k < 6; ++k) {
    Image pic(128, 128, 3), mask(128, 128, 1);
    Burst(k, &pic, &mask);
    ok = ok && WriteImage(dir, "sparkle_" + std::to_string(k + 1), pic) &&
         WriteImage(dir, "sparkle_" + std::to_string(k + 1) + ".msk", mask);
  }
  Image pic(1280, 720, 3), mask(1280, 720, 1);
  SepiaFrame(&pic, &mask);
  ok = ok && WriteImage(dir, "sepfrm", pic) && WriteImage(dir, "sepfrm.msk", mask);
  // The sepia buffers are reused without clearing, which works because TvFrame sets every pixel of
  // both the picture and the mask. The sepia pair must be written before this call.
  TvFrame(&pic, &mask);
  ok = ok && WriteImage(dir, "tvfrm", pic) && WriteImage(dir, "tvfrm.msk", mask);
  if (!ok) {
    fprintf(stderr, "demo-effects: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

// "mat-encode OUT.mat PASSES FLAGS FADEIN ENDMODE STEPS": STEPS is
// "FRAME,MS FRAME,MS ..." (1-100 steps, frames 0-29).
int MatEncode(const std::vector<std::string>& args) {
  long passes = 0, flags = 0, fadeIn = 0, endMode = 0;
  // The count is tested first, so the short-circuit keeps args[1] to args[4] from being read when
  // arguments are missing. Bad numbers return 2 with the usage text; a bad step list or a failed
  // write returns 1.
  if (args.size() != 6 || !ParseStrictInt(args[1], -1, 1000000, &passes) || !ParseStrictInt(args[2], 0, 7, &flags) ||
      !ParseStrictInt(args[3], 0, 1, &fadeIn) || !ParseStrictInt(args[4], 0, 2, &endMode)) {
    fprintf(stderr, "usage: kelt-asset mat-encode OUT.mat PASSES(-1 endless) FLAGS(0-7) FADEIN(0-1) ENDMODE(0-2) "
                    "\"FRAME,MS ...\"\n");
    return 2;
  }
  // Zeroing starts stepCount at 0 and leaves the unused step slots at zero.
  MatFile mat{};
  mat.passCount = i32(passes);
  mat.flags = u32(flags);
  mat.fadeInMode = u32(fadeIn);
  mat.endMode = u32(endMode);
  const char* p = args[5].c_str();
  while (*p) {
    while (*p == ' ') ++p;
    // Trailing spaces end the list here instead of being parsed as a broken step.
    if (!*p) break;
    unsigned frame = 0, ms = 0;
    int used = 0;
    // %n is not counted in sscanf's result, so 2 means both numbers were read, and used tells how
    // far to advance: 4 for "0,50". The stepCount test comes before the stores below, so a step
    // beyond the limit is refused rather than written past the arrays.
    if (sscanf(p, "%u,%u%n", &frame, &ms, &used) < 2 || used == 0 || frame >= u32(kEffectMaxFrames) ||
        mat.stepCount >= u32(kEffectMaxSteps)) {
      fprintf(stderr, "mat-encode: bad step in \"%s\" (frames 0-29, at most 100 steps)\n", args[5].c_str());
      return 1;
    }
    mat.frame[mat.stepCount] = frame;
    mat.durationMs[mat.stepCount] = ms;
    ++mat.stepCount;
    p += used;
  }
  // Reached for an empty or all-space list. Nothing has been written yet, so an existing output
  // file stays as it was.
  if (mat.stepCount == 0) {
    fprintf(stderr, "mat-encode: no steps\n");
    return 1;
  }
  // EncodeMatFile is given no length, so the buffer has to be sized to kMatFileBytes beforehand.
  std::vector<u8> bytes(kMatFileBytes);
  EncodeMatFile(mat, bytes.data());
  if (!HostWriteFileAtomic(args[0], bytes.data(), bytes.size())) {
    fprintf(stderr, "mat-encode: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}

}  // namespace

KELT_ASSET_COMMAND("demo-effects", "OUTDIR  the sample story's sparkle burst and screen frames (PNG)", DemoEffects);
KELT_ASSET_COMMAND("mat-encode", "OUT.mat PASSES FLAGS FADEIN ENDMODE \"FRAME,MS ...\"  an effect's step table",
                   MatEncode);
