/*
 * Builds small pictures in memory, each a colour plane with a separate 8-bit mask, letters them
 * and writes them out. Label text goes from UTF-8 to Shift-JIS and then glyph by glyph through the
 * host font, and measuring and drawing share that one walk, so a centred label is placed by the
 * same advances it is drawn with. Glyph coverage reaches a frame through Blend, which ends in Set,
 * so clipping and the black rule hold for labels too. A pen without a font draws nothing and
 * reports no error itself, so DemoPenReady has to be asked first.
 */
#include "tools/asset_demo_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"
#include "platform/host/host_font.h"
#include "platform/host/sjis.h"

DemoFrame::DemoFrame(int width, int height, int px, int py)
    : w(width), h(height), x(px), y(py), rgb(size_t(width) * height * 3, 0), mask(size_t(width) * height, 0) {}

void DemoFrame::Set(int i, int j, int r, int g, int b, int m) {
  if (i < 0 || j < 0 || i >= w || j >= h) return;
  u8* p = &rgb[(size_t(j) * w + i) * 3];
  // The test sees the values before clamping, so negative ones count as black too. Only red is
  // raised: (0, 0, 0) is stored as (1, 0, 0).
  p[0] = u8(r < 1 && g < 1 && b < 1 ? 1 : std::clamp(r, 0, 255));
  p[1] = u8(std::clamp(g, 0, 255));
  p[2] = u8(std::clamp(b, 0, 255));
  mask[size_t(j) * w + i] = u8(std::clamp(m, 0, 255));
}

void DemoFrame::Blend(int i, int j, int r, int g, int b, int a) {
  if (i < 0 || j < 0 || i >= w || j >= h || a <= 0) return;
  const size_t at = size_t(j) * w + i;
  const u8* p = &rgb[at * 3];
  // Straight alpha "over": the label's ink over the pixel's own colour.
  const double ta = std::min(a, 255) / 255.0, ba = mask[at] / 255.0, out = ta + ba * (1 - ta);
  // The early return on a <= 0 keeps out above zero for this division. Example: ink 250 at
  // coverage 51 over colour 50 with mask 102 gives ta 0.2, ba 0.4 and out 0.52, so the colour
  // becomes 66 / 0.52 = 127 and the mask 133.
  auto mix = [&](int top, int bottom) { return int(std::lround((top * ta + bottom * ba * (1 - ta)) / out)); };
  Set(i, j, mix(r, p[0]), mix(g, p[1]), mix(b, p[2]), int(std::lround(out * 255)));
}

DemoPen::DemoPen(int cellWidth, int height) : cellHeight(height) {
  font = HostCreateFont("IPAGothic", cellWidth, height, 1);
  HostTextMetrics tm{};
  if (font && HostGetTextMetrics(font, &tm)) ascent = tm.ascent;
}

DemoPen::~DemoPen() {
  if (font) HostDestroyFont(font);
}

namespace {

// Walks the glyphs of a text: calls glyph(pen x, code) and returns the width.
int WalkGlyphs(HostFont* font, int cellHeight, const char* utf8,
               const std::function<void(int, u32, const HostGlyphMetrics&)>& glyph) {
  const std::string s = Utf8ToSjis(utf8);
  int penX = 0;
  for (size_t i = 0; i < s.size();) {
    // A lead byte that ends the string is taken as a single-byte code, so the second byte is never
    // read past the end.
    const bool dbcs = SjisIsLead(u8(s[i])) && i + 1 < s.size();
    const u32 code = dbcs ? (u32(u8(s[i])) << 8 | u8(s[i + 1])) : u8(s[i]);
    i += dbcs ? 2 : 1;
    HostGlyphMetrics gm{};
    // With no buffer the call only asks for size and metrics. A result of 0, a glyph without ink,
    // still counts as drawn, so its own advance is used.
    const bool drawn = font && HostGetGlyphGray(font, code, &gm, nullptr, 0) >= 0;
    if (drawn) glyph(penX, code, gm);
    // Without a usable advance the text still moves on by a nominal cell: at cellHeight 24, 24
    // pixels for a double-byte code and 12 for a single byte.
    penX += drawn && gm.cellIncX > 0 ? gm.cellIncX : (dbcs ? cellHeight : cellHeight / 2);
  }
  return penX;
}

}  // namespace

int DemoPen::Width(const char* utf8) const {
  return WalkGlyphs(font, cellHeight, utf8, [](int, u32, const HostGlyphMetrics&) {});
}

void DemoPen::Draw(int x, int y, const char* utf8, const std::function<void(int, int, int)>& plot) const {
  const int baseline = y + ascent;
  WalkGlyphs(font, cellHeight, utf8, [&](int penX, u32 code, const HostGlyphMetrics& metrics) {
    HostGlyphMetrics gm = metrics;
    const i64 bytes = HostGetGlyphGray(font, code, &gm, nullptr, 0);
    // Returning here skips only the ink; WalkGlyphs adds the advance afterwards regardless.
    if (bytes <= 0) return;
    std::vector<u8> bits(static_cast<size_t>(bytes));
    if (HostGetGlyphGray(font, code, &gm, bits.data(), u32(bytes)) <= 0) return;
    // Bitmap rows are padded to a multiple of four bytes, so a glyph 13 pixels wide has a pitch of
    // 16.
    const u32 pitch = (gm.blackBoxX + 3) & ~3u;
    for (u32 j = 0; j < gm.blackBoxY; ++j)
      for (u32 k = 0; k < gm.blackBoxX; ++k) {
        const int level = bits[size_t(j) * pitch + k];  // 0-64
        // Full ink is 64 * 4 = 256, one more than a byte holds, hence the cap.
        if (level) plot(x + penX + gm.originX + int(k), baseline - gm.originY + int(j), std::min(level * 4, 255));
      }
  });
}

bool DemoPenReady(const DemoPen& pen, const char* who) {
  if (pen.font) return true;
  fprintf(stderr, "%s: no Japanese font face could be opened for the labels (fonts-ipafont-gothic)\n", who);
  return false;
}

void DrawLabel(DemoFrame* f, const DemoPen& pen, int x, int y, const char* utf8, int r, int g, int b) {
  pen.Draw(x, y, utf8, [&](int px, int py, int a) { f->Blend(px, py, r, g, b, a); });
}

void DrawLabelCentred(DemoFrame* f, const DemoPen& pen, int cx, int cy, const char* utf8, int r, int g, int b) {
  DrawLabel(f, pen, cx - pen.Width(utf8) / 2, cy - pen.cellHeight / 2, utf8, r, g, b);
}

double RoundedOutside(double i, double j, double w, double h, double r) {
  // dx and dy measure how far the point lies beyond the inner rectangle inset by r. For 160x52
  // with r 12, corner (0, 0) gives sqrt(288) - 12, about 5, and is outside; the middle of the left
  // edge gives 0; the whole inner rectangle gives -12.
  const double dx = std::max(std::max(r - i, i - (w - 1 - r)), 0.0);
  const double dy = std::max(std::max(r - j, j - (h - 1 - r)), 0.0);
  return std::sqrt(dx * dx + dy * dy) - r;
}

bool WriteDemoFile(const std::string& path, const std::vector<u8>& bytes) {
  return HostWriteFileAtomic(path, bytes.data(), bytes.size());
}

bool WriteDemoFrames(const std::string& dir, const std::string& stem, const std::vector<DemoFrame>& frames,
                     const char* who, const std::string& maskStem) {
  std::vector<ZelWriteFrame> pictures, masks;
  for (const DemoFrame& f : frames) {
    pictures.push_back({u32(f.w), u32(f.h), f.x, f.y, 0, PlanesFromRgb(f.rgb.data(), u32(f.w), u32(f.h)), {}});
    masks.push_back({u32(f.w), u32(f.h), f.x, f.y, 0, f.mask, GreyPalette()});
  }
  std::vector<u8> zel, msk;
  std::string error;
  // Both files are built in memory before either is written, so a build error leaves neither half
  // replaced.
  if (!ZelBuild("ZELF", 24, pictures, &zel, &error) || !ZelBuild("ZELF", 8, masks, &msk, &error)) {
    fprintf(stderr, "%s: %s\n", who, error.c_str());
    return false;
  }
  const std::string m = maskStem.empty() ? stem : maskStem;
  return WriteDemoFile(dir + "/" + stem + ".zel", zel) && WriteDemoFile(dir + "/" + m + ".msk", msk);
}

bool WriteDemoHitMap(const std::string& path, int w, int h, const std::vector<u8>& bytes, const char* who) {
  std::vector<u8> out;
  std::string error;
  if (!ZelBuild("ZELF", 8, {{u32(w), u32(h), 0, 0, 0, bytes, GreyPalette()}}, &out, &error)) {
    fprintf(stderr, "%s: %s\n", who, error.c_str());
    return false;
  }
  return WriteDemoFile(path, out);
}
