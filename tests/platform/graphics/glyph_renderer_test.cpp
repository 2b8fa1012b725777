/*
 * Draws Shift-JIS strings into one display slot and checks the colours in the slot, the coverage
 * bytes beside it, the glyph caches and the list of game fonts. The fixture puts a surface into
 * the global Display without starting a window; each fixture test then draws, or asks the font and
 * cache functions, and reads back the slot, the layer or a render count. Display, GameSettings,
 * SmoothTextEnabled and the caches are globals, so every change must be undone before the next
 * test. The expected glyphs depend on the IPA Gothic and Mincho fonts being installed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/display_state.h"
#include "platform/graphics/glyph_cache.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/glyph_renderer.h"
#include "platform/host/host_font.h"
#include "platform/host/sjis.h"
#include "state/user_settings.h"
#include "support/png_compare.h"

namespace {

constexpr int kSlot = 30;
const std::string kRefDir = std::string(KELT_SOURCE_DIR) + "/tests/platform/graphics/ref/";
// Face names are handed over in Shift-JIS, while this source is UTF-8, hence the conversion.
const std::string kGothic = Utf8ToSjis("ＭＳ ゴシック");
const std::string kMincho = Utf8ToSjis("ＭＳ 明朝");

// A text slot of the display with its coverage layer, cleared per test.
class GlyphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A display of 32 bits that the outline's scratch slot is made on.
    saved = Display;
    // Depth, format and the slot's surface must agree, because drawing packs colours by them.
    Display.ready = 1;
    Display.bitDepth = 32;
    Display.format = MakePixelFormat(32);
    // The old slot pointer is overwritten, not destroyed, so a second SetUp needs a TearDown
    // before it.
    Display.slots[kSlot] = HostCreateSurface(kW, kH, 32);
    // One coverage byte per slot pixel; row y starts at y * kW, with no padding.
    layer.assign(size_t(kW) * kH, 0);
    SmoothTextEnabled = 1;
    GameSettings.FontEdge = 0;
    HostSetGrayGlyphsUnavailable(false);
  }
  // Only the fields SetUp changed are put back. Copying the whole of saved would also overwrite
  // anything drawing had stored elsewhere in Display.
  void TearDown() override {
    HostDestroySurface(Display.slots[kSlot]);
    Display.slots[kSlot] = nullptr;
    Display.ready = saved.ready;
    Display.bitDepth = saved.bitDepth;
    Display.format = saved.format;
    // The next test must start with no cached glyphs, or its render counts would depend on test
    // order.
    DestroyGlyphCaches(&GlyphCacheList);
    HostSetGrayGlyphsUnavailable(false);
    SmoothTextEnabled = 1;
    GameSettings.FontEdge = 0;
  }
  // Reads four bytes per pixel, so it fits only the 32-bit surface of SetUp; the unused top byte
  // is masked off.
  u32 Pixel(int x, int y) const {
    HostSurface* s = Display.slots[kSlot];
    u32 v;
    memcpy(&v, s->pixels + y * s->pitch + x * 4, 4);
    return v & 0xFFFFFF;
  }
  // The slot as the player sees it: smoothed text is the colour layer shown
  // through the coverage layer over black; flat text is the slot itself.
  std::vector<u8> Picture(bool throughLayer) const {
    // Each channel is scaled by coverage and rounded down: a channel of 200 under coverage 128
    // gives 200 * 128 / 255 = 100. Coverage 255 leaves it unchanged.
    std::vector<u8> rgb(size_t(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        u32 p = Pixel(x, y);
        u32 a = throughLayer ? layer[size_t(y) * kW + x] : 255;
        u8* o = &rgb[(size_t(y) * kW + x) * 3];
        o[0] = u8(((p >> 16) & 0xFF) * a / 255);
        o[1] = u8(((p >> 8) & 0xFF) * a / 255);
        o[2] = u8((p & 0xFF) * a / 255);
      }
    return rgb;
  }
  DisplayState saved{};
  static constexpr int kW = 160;
  static constexpr int kH = 36;
  std::vector<u8> layer;
};

TEST_F(GlyphTest, RendersInstalledJapaneseFaceLikeReference) {
  const std::string text = Utf8ToSjis("漢字かなAg_");
  struct Case {
    const char* ref;
    int smooth;      // 1 with a coverage layer, smoothed allowed
    int edge;        // FontEdge
    int colour;
  } cases[] = {
      {"glyph_smooth.png", 1, 0, 3},
      {"glyph_smooth_outline.png", 1, 1, 14},
      {"glyph_flat.png", 0, 0, 6},
      {"glyph_flat_outline.png", -1, 1, 5},  // a layer given, smoothing off: flat with the outline
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    // The framework's SetUp comes before the first pass and its TearDown after the last, so this
    // order destroys each surface exactly once.
    TearDown();  // a fresh slot and layer per case
    SetUp();
    GameSettings.FontEdge = u32(c.edge);
    // A smooth of 1 gives a layer with smoothing on, 0 gives neither, and -1 gives a layer with
    // smoothing off. The last two must both end as flat text in the slot, so Picture ignores the
    // layer for them.
    SmoothTextEnabled = c.smooth == 1 ? 1 : 0;
    i32 h = DrawGlyphString(kSlot, c.colour, 4, 6, 12, 24, kGothic.c_str(), text.c_str(),
                            c.smooth != 0 ? layer.data() : nullptr, nullptr);
    EXPECT_GE(h, 24);
    std::string why;
    EXPECT_TRUE(ComparePngWithTolerance(Picture(c.smooth == 1), kW, kH, kRefDir + c.ref, 8, &why)) << why;
  }
}

TEST_F(GlyphTest, DefaultFacesResolveToInstalledGothicAndMincho) {
  auto glyph = [](const std::string& face) {
    HostFont* f = HostCreateFont(face.c_str(), 12, 24, 1);
    EXPECT_NE(f, nullptr) << face;
    std::vector<u8> bits;
    if (!f) return bits;
    HostGlyphMetrics gm{};
    // Called first without a buffer to learn the byte count, then again to fill one of that size.
    i64 n = HostGetGlyphGray(f, 0x8ABF /* 漢 */, &gm, nullptr, 0);
    EXPECT_GT(n, 0);
    bits.resize(size_t(n));
    HostGetGlyphGray(f, 0x8ABF, &gm, bits.data(), u32(n));
    HostDestroyFont(f);
    return bits;
  };
  std::vector<u8> gothic = glyph(kGothic), mincho = glyph(kMincho);
  EXPECT_EQ(gothic, glyph("IPAGothic"));
  EXPECT_EQ(mincho, glyph("IPAMincho"));
  // Guards against both names falling back to one and the same font.
  EXPECT_NE(gothic, mincho);
  // A face that is not installed still gives Japanese glyphs.
  EXPECT_FALSE(glyph("No Such Face 123").empty());
}

TEST_F(GlyphTest, MessageSizeGlyphsRenderOnceOtherSizesEveryTime) {
  GlyphCache* cache = GetGlyphCache(kGothic.c_str());
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(GetGlyphCache(kGothic.c_str()), cache);  // asked twice, one cache
  const std::string text = Utf8ToSjis("文字文");
  DrawGlyphString(kSlot, 0, 0, 0, 12, 24, kGothic.c_str(), text.c_str(), layer.data(), nullptr);
  HostGlyphMetrics gm{};
  HostTextMetrics tm{};
  const u8* first = LookupGlyph(12, 24, kGothic.c_str(), 0x95B6 /* 文 */, &gm, &tm);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tm.height, 24);
  // The render count only has meaning as a difference: an unchanged value after the repeated draw
  // proves that every glyph came from the cache.
  u64 rendered = HostGlyphRenderCount();
  DrawGlyphString(kSlot, 0, 0, 0, 12, 24, kGothic.c_str(), text.c_str(), layer.data(), nullptr);
  EXPECT_EQ(HostGlyphRenderCount(), rendered);
  // The same address, not just equal bytes, shows that the cached bitmap was kept.
  EXPECT_EQ(LookupGlyph(12, 24, kGothic.c_str(), 0x95B6, &gm, &tm), first);
  HostTextMetrics cached{};
  EXPECT_EQ(GetCachedTextMetrics(12, 24, kGothic.c_str(), &cached), 1);
  EXPECT_EQ(GetCachedTextMetrics(16, 32, kGothic.c_str(), &cached), 0);

  DrawGlyphString(kSlot, 0, 0, 0, 16, 32, kGothic.c_str(), text.c_str(), layer.data(), nullptr);
  // Taken after the first 16x32 draw, so that the second draw alone has to raise the count.
  u64 after16 = HostGlyphRenderCount();
  EXPECT_GT(after16, rendered);
  DrawGlyphString(kSlot, 0, 0, 0, 16, 32, kGothic.c_str(), text.c_str(), layer.data(), nullptr);
  EXPECT_GT(HostGlyphRenderCount(), after16);

  ClearGlyphCaches();
  // A miss gives null; a lookup does not render the glyph.
  EXPECT_EQ(LookupGlyph(12, 24, kGothic.c_str(), 0x95B6, &gm, &tm), nullptr);
}

TEST_F(GlyphTest, SpacesDrawNothingAndLoneLeadByteIsDrawn) {
  const std::string spaces = "  " + Utf8ToSjis("　") + " ";
  EXPECT_EQ(DrawGlyphString(kSlot, 0, 0, 0, 12, 24, kGothic.c_str(), spaces.c_str(), layer.data(), nullptr), 24);
  // ASSERT stops at the first covered byte instead of reporting up to 160 * 36 = 5760 failures.
  for (u8 b : layer) ASSERT_EQ(b, 0);
  // "A" then a lead byte with nothing after it: two single-byte codes.
  EXPECT_GE(DrawGlyphString(kSlot, 0, 0, 0, 12, 24, kGothic.c_str(), "A\x88", layer.data(), nullptr), 24);
  int covered = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < 12; ++x) covered += layer[size_t(y) * kW + x] != 0;
  EXPECT_GT(covered, 10);
}

TEST_F(GlyphTest, EachByteTakesItsOwnColourIndex) {
  const std::string text = Utf8ToSjis("■■");
  // The array is indexed by byte, not by character: the squares start at bytes 0 and 2, so they
  // take colours 4 and 9. These win over the single colour argument, 0.
  const u8 colours[4] = {4, 8, 9, 1};  // the trail bytes' entries are never read
  DrawGlyphString(kSlot, 0, 0, 0, 12, 24, kGothic.c_str(), text.c_str(), layer.data(), colours);
  // Sample the middle of each square.
  EXPECT_EQ(Pixel(12, 12), GlyphColorTables.top[4] & 0xFFFFFF);
  // A double-byte glyph spans two cells of 12 pixels, so the squares cover columns 0-23 and 24-47,
  // with middles at 12 and 36.
  EXPECT_EQ(Pixel(36, 12), GlyphColorTables.top[9] & 0xFFFFFF);
}

TEST_F(GlyphTest, NoOutlineForUnderscoreAndSmallCells) {
  GameSettings.FontEdge = 1;
  // Counts the covered pixels of one drawing; the layer is cleared first because spaces and level
  // 0 leave old bytes in place.
  auto coverage = [&](const char* text, int cw, int ch) {
    std::fill(layer.begin(), layer.end(), 0);
    DrawGlyphString(kSlot, 0, 0, 0, cw, ch, kGothic.c_str(), text, layer.data(), nullptr);
    int n = 0;
    for (u8 b : layer) n += b != 0;
    return n;
  };
  int underscore = coverage("_", 12, 24);
  // The dash proves that FontEdge has an effect at this size. Without it, the equal counts for the
  // underscore and the small cell would also pass if outlines never worked.
  int edged = coverage("-", 12, 24);
  GameSettings.FontEdge = 0;
  int plainDash = coverage("-", 12, 24);
  EXPECT_GT(edged, plainDash);  // the outline grows the coverage
  GameSettings.FontEdge = 1;
  // The lambda turns the outline off before drawing again, so equal counts mean the underscore had
  // none the first time.
  EXPECT_EQ(underscore, [&] { GameSettings.FontEdge = 0; return coverage("_", 12, 24); }());
  GameSettings.FontEdge = 1;
  int small = coverage("-", 9, 18);
  GameSettings.FontEdge = 0;
  EXPECT_EQ(small, coverage("-", 9, 18));
}

TEST_F(GlyphTest, GreyGlyphFailureSwitchesToFlatTextForGood) {
  const std::string text = Utf8ToSjis("あい");
  HostSetGrayGlyphsUnavailable(true);
  // The failing call itself falls back: it still returns the height and paints the text straight
  // into the slot, leaving the layer empty.
  EXPECT_EQ(DrawGlyphString(kSlot, 0, 0, 0, 12, 24, kGothic.c_str(), text.c_str(), layer.data(), nullptr), 24);
  EXPECT_EQ(SmoothTextEnabled, 0u);
  for (u8 b : layer) ASSERT_EQ(b, 0);
  // Two kana of 24 pixels fill columns 0-47, and flat text in colour 0 is pure white.
  int lit = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < 48; ++x) lit += Pixel(x, y) == 0xFFFFFF;
  EXPECT_GT(lit, 20);
  HostSetGrayGlyphsUnavailable(false);
  // Grey glyphs work again here, yet drawing does not raise SmoothTextEnabled; in these tests only
  // the fixture sets it back to 1.
  DrawGlyphString(kSlot, 0, 60, 0, 12, 24, kGothic.c_str(), text.c_str(), layer.data(), nullptr);
  for (u8 b : layer) ASSERT_EQ(b, 0);  // still flat
}

TEST_F(GlyphTest, DrawsOnSixteenAndTwentyFourBitSurfaces) {
  const std::string text = Utf8ToSjis("■");
  for (int depth : {16, 24}) {
    SCOPED_TRACE(depth);
    // SetUp's surface has to go before its pointer is replaced; TearDown destroys the last one
    // made here.
    HostDestroySurface(Display.slots[kSlot]);
    Display.slots[kSlot] = HostCreateSurface(kW, kH, depth);
    Display.bitDepth = depth;
    Display.format = MakePixelFormat(depth);
    PixelFormat f = Display.format;
    auto at = [&](int x, int y) {
      HostSurface* s = Display.slots[kSlot];
      u32 v = 0;
      memcpy(&v, s->pixels + y * s->pitch + x * (depth / 8), size_t(depth / 8));
      return depth == 16 ? (v & 0xFFFF) : (v & 0xFFFFFF);
    };
    // Flat: the colour converted to the surface's format.
    DrawGlyphString(kSlot, 6, 0, 0, 12, 24, kGothic.c_str(), text.c_str(), nullptr, nullptr);
    EXPECT_EQ(at(12, 12), ColorToPixel(f, GdiTextColors[6]));
    // Smoothed and outlined: the square's inside keeps its gradient colour.
    GameSettings.FontEdge = 1;
    // Drawn at x 40, clear of the flat square in columns 0-23; its middle is 40 + 12 = 52.
    DrawGlyphString(kSlot, 9, 40, 0, 12, 24, kGothic.c_str(), text.c_str(), layer.data(), nullptr);
    u32 top = GlyphColorTables.top[9];
    EXPECT_EQ(at(52, 12), PackPixel(f, (top >> 16) & 0xFF, (top >> 8) & 0xFF, top & 0xFF));
    EXPECT_EQ(layer[12 * kW + 52], 255);
    GameSettings.FontEdge = 0;
  }
}

TEST(GlyphFonts, ListHoldsFixedPitchJapaneseFacesOnly) {
  EnumGameFonts();
  std::vector<std::string> faces;
  for (FontListEntry* e = FontList.head; e; e = e->next) faces.push_back(SjisToUtf8(e->face));
  // Family names come in the language of the locale: the Latin name under
  // C.UTF-8, the Japanese one under ja_JP.UTF-8 (the game's own).
  auto find = [&](std::initializer_list<const char*> names) -> const std::string* {
    // The result points into faces, so that vector must not change while mincho is in use.
    for (const std::string& f : faces)
      for (const char* n : names)
        if (f == n) return &f;
    return nullptr;
  };
  const std::string* mincho = find({"IPAMincho", "IPA明朝"});
  EXPECT_NE(find({"IPAGothic", "IPAゴシック"}), nullptr);
  EXPECT_NE(mincho, nullptr);
  // The proportional IPA faces have Japanese glyphs but no fixed pitch, so they stay off the list.
  EXPECT_EQ(find({"IPAPGothic", "IPA Pゴシック"}), nullptr);
  EXPECT_EQ(find({"IPAPMincho", "IPA P明朝"}), nullptr);
  EXPECT_EQ(find({"DejaVu Sans"}), nullptr);
  EXPECT_EQ(find({"DejaVu Sans Mono"}), nullptr);  // fixed pitch, but no Japanese
  ASSERT_NE(FontList.head, nullptr);
  EXPECT_EQ(FontList.selected, FontList.head);  // the gothic default face is no family name here
  ASSERT_NE(mincho, nullptr);
  const std::string minchoSjis = Utf8ToSjis(*mincho);
  // With this set to 1, the next EnumGameFonts selects the face named in FontName instead of the
  // head of the list.
  GameSettings.UseDefaultFont = 1;
  // Strictly less leaves room for the terminating zero, which strcpy writes without checking the
  // size.
  ASSERT_LT(minchoSjis.size(), sizeof GameSettings.FontName);
  strcpy(GameSettings.FontName, minchoSjis.c_str());
  EnumGameFonts();
  ASSERT_NE(FontList.selected, nullptr);
  EXPECT_EQ(SjisToUtf8(FontList.selected->face), *mincho);
  // No fixture restores the settings for this test, so it resets them itself.
  GameSettings.UseDefaultFont = 0;
  GameSettings.FontName[0] = 0;
  FreeFontList();
  EXPECT_EQ(FontList.head, nullptr);
}

TEST(GlyphFonts, TruncateKeepsDoubleByteCharactersWhole) {
  // The limit is 23 bytes. With 22 letters, a two-byte character would end at byte 24, so it is
  // dropped whole and 22 remain; with 21 letters, the first character ends exactly at 23 and
  // stays.
  struct Case {
    std::string in;
    size_t len;
  } cases[] = {
      {"short", 5},
      {std::string(30, 'a'), 23},
      {std::string(22, 'a') + Utf8ToSjis("あ"), 22},   // would cross byte 23
      {std::string(21, 'a') + Utf8ToSjis("あい"), 23},
  };
  for (auto& c : cases) {
    // The string is cut in place, so each case needs a writable, zero-terminated copy.
    std::vector<char> buf(c.in.begin(), c.in.end());
    buf.push_back(0);
    TruncateDbcsString(buf.data());
    EXPECT_EQ(strlen(buf.data()), c.len) << c.in;
  }
}

}  // namespace
