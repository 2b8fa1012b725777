// Ruby over its base: where its characters go and the rectangle reported
// for them, against places worked out by hand and the glyphs' own pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "message/message_draw.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/glyph_cache.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/host/sjis.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "support/test_slots.h"

namespace {

constexpr int kSlot = 30;
constexpr int kW = 1280, kH = 224;

class RubyText : public ::testing::Test {
 protected:
  void SetUp() override {
    ready_ = Display.ready;
    Display.ready = 1;
    slots_.Make(kSlot, kW, kH);
    memcpy(&savedSettings_, &GameSettings, sizeof GameSettings);
    GameSettings.UseDefaultFont = 1;
    SjisCopyBounded(GameSettings.FontName, sizeof GameSettings.FontName, Utf8ToSjis("ＭＳ ゴシック").c_str());
    GameSettings.FontEdge = 0;
    SmoothTextEnabled = 1;
  }
  void TearDown() override {
    DestroyGlyphCaches(&GlyphCacheList);
    memcpy(&GameSettings, &savedSettings_, sizeof GameSettings);
    Display.ready = ready_;
  }
  // Glyph coverage in columns [x0, x1) of rows [y0, y1).
  int Ink(int x0, int x1, int y0, int y1) const {
    int sum = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, kH); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, kW); ++x) sum += layer_[size_t(y) * kW + x];
    return sum;
  }

  TestSlots slots_{32};
  bool ready_ = false;
  decltype(GameSettings) savedSettings_{};
  std::vector<u8> layer_ = std::vector<u8>(size_t(kW) * kH, 0);
};

TEST_F(RubyText, SpreadOrCentredOverItsBase) {
  struct Case {
    const char* what;
    int baseUnits, unitWidth, x, y, maxX;
    const char* rubyUtf8;
    Rect want;
    std::vector<int> charX;  // where each ruby character starts; empty: one piece
  } cases[] = {
      // 3 characters (R 24) over 96 pixels: gap (96 - 24) / 4 = 18.
      {"three over 96", 96, 1, 100, 20, kW, "かんじ", {118, 20, 178, 28}, {118, 144, 170}},
      // 4 bytes of base in 12-pixel cells (48), 2 characters (R 16): gap 32 / 3 = 10.
      {"two over four cells", 4, 12, 300, 40, kW, "ふり", {310, 40, 336, 48}, {310, 328}},
      // Wider than its base: centred, 100 + 8 - 12.
      {"centred", 16, 1, 100, 60, kW, "かんじ", {96, 60, 120, 68}, {}},
      // Centred it would pass the right edge: it ends there instead.
      {"at the right edge", 16, 1, 1270, 80, kW, "かんじ", {1256, 80, 1280, 88}, {}},
      // Above the top: drawn from row 0.
      {"above the top", 96, 1, 500, -5, kW, "かんじ", {518, 0, 578, 8}, {518, 544, 570}},
      {"no ruby", 96, 1, 700, 100, kW, "", {0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(layer_.begin(), layer_.end(), 0);
    const std::string ruby = Utf8ToSjis(c.rubyUtf8);
    const int chars = int(ruby.size() / 2);
    Rect got{-1, -1, -1, -1};
    EXPECT_EQ(DrawRubyText(c.baseUnits, &got, kSlot, 0, c.x, c.y, chars, c.unitWidth, ruby.c_str(), layer_.data(),
                           c.maxX),
              &got);
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.bottom, c.want.bottom);
    if (ruby.empty()) {
      EXPECT_EQ(Ink(0, kW, 0, kH), 0);
      continue;
    }
    // Every glyph lies inside the rectangle, and each character in its own cell.
    EXPECT_GT(Ink(c.want.left, c.want.right, c.want.top, c.want.bottom), 0);
    EXPECT_EQ(Ink(0, c.want.left, 0, kH) + Ink(c.want.right, kW, 0, kH), 0) << "ink beside the rectangle";
    for (size_t i = 0; i < c.charX.size(); ++i) {
      EXPECT_GT(Ink(c.charX[i], c.charX[i] + 8, c.want.top, c.want.bottom), 0) << "character " << i;
      if (i + 1 < c.charX.size()) {
        EXPECT_EQ(Ink(c.charX[i] + 8, c.charX[i + 1], c.want.top, c.want.bottom), 0) << "gap after " << i;
      }
    }
  }
}

}  // namespace
