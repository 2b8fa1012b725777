// The sample story's system pictures as a player meets them: every button
// says what it does in words drawn from the game's font, and the screens
// that the message bar opens keep their own buttons away from the bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host_font.h"
#include "platform/host/sjis.h"
#include "support/png_compare.h"

namespace {

class DemoPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/kelt-labels-XXXXXX";
    dir_ = mkdtemp(tmpl);
    for (const char* command : {"demo-window", "demo-menus", "demo-dialogs", "demo-glossary", "demo-saveload",
                                "demo-config", "demo-pictures"})
      ASSERT_EQ(system((std::string(KELT_ASSET_EXE) + " " + command + " " + dir_).c_str()), 0) << command;
  }
  static void TearDownTestSuite() {
    if (system(("rm -rf '" + dir_ + "'").c_str()) != 0) ADD_FAILURE();
  }
  // Frame `frame` (from 1) of a picture, or its bytes as grey with indices;
  // a PNG as it stands.
  static bool Frame(const std::string& file, int frame, bool indices, std::vector<u8>* rgb, int* w, int* h) {
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0)
      return ReadPngRgb(dir_ + "/" + file, rgb, w, h);
    const std::string png = dir_ + "/decoded.png";
    const std::string cmd = std::string(KELT_ASSET_EXE) + " pic-decode " + (indices ? "--indices " : "") + dir_ +
                            "/" + file + " " + std::to_string(frame) + " " + png;
    return system(cmd.c_str()) == 0 && ReadPngRgb(png, rgb, w, h);
  }
  static std::string dir_;
};
std::string DemoPictures::dir_;

// A label: its picture and frame, the centre of its text in the frame (by
// the layout), the cell height of its face, its words and its ink.
struct Label {
  const char* file;
  int frame;
  int cx, cy;
  int cell;
  const char* text;
  u8 r, g, b;
};

constexpr u8 kBadge[3] = {70, 70, 70}, kBar[3] = {240, 240, 235}, kMenu[3] = {250, 250, 238}, kQuestion[3] = {250, 248, 236},
             kAnswer[3] = {40, 40, 40}, kTab[3] = {250, 250, 245}, kScreen[3] = {250, 248, 236};
#define INK(c) c[0], c[1], c[2]

const Label kLabels[] = {
    // The bar's plates (58x18) in the normal state: frames 12-21.
    {"WinBase0.zel", 12, 29, 9, 12, "Qセーブ", INK(kBar)},
    {"WinBase0.zel", 13, 29, 9, 12, "Qロード", INK(kBar)},
    {"WinBase0.zel", 14, 29, 9, 12, "セーブ", INK(kBar)},
    {"WinBase0.zel", 15, 29, 9, 12, "ロード", INK(kBar)},
    {"WinBase0.zel", 16, 29, 9, 12, "履歴", INK(kBar)},
    {"WinBase0.zel", 17, 29, 9, 12, "設定", INK(kBar)},
    {"WinBase0.zel", 18, 29, 9, 12, "オート", INK(kBar)},
    {"WinBase0.zel", 19, 29, 9, 12, "スキップ", INK(kBar)},
    {"WinBase0.zel", 20, 29, 9, 12, "ボイス", INK(kBar)},
    {"WinBase1.zel", 21, 29, 9, 12, "消す", INK(kBar)},
    // The system menu's items (224x48), both variants.
    {"sysmnu1.zel", 2, 112, 24, 20, "セーブ", INK(kMenu)},
    {"sysmnu1.zel", 5, 112, 24, 20, "クイックロード", INK(kMenu)},
    {"sysmnu1.zel", 8, 112, 24, 20, "ゲーム終了", INK(kMenu)},
    {"sysmnu2.zel", 3, 112, 24, 20, "タイトルに戻る", INK(kMenu)},
    // The shortcut menu's tiles (240x180): normal frames 2, 4, ...
    {"shortcut.zel", 2, 120, 90, 28, "表示と文字", INK(kMenu)},
    {"shortcut.zel", 10, 120, 90, 28, "ゲームに戻る", INK(kMenu)},
    {"shortcut.zel", 14, 120, 90, 28, "ゲーム終了", INK(kMenu)},
    // The backlog's buttons (40 wide): page up and close.
    {"blog.zel", 3, 20, 22, 20, "▲", INK(kMenu)},
    {"blog.zel", 6, 20, 20, 20, "×", INK(kMenu)},
    // Every question (the box 472x240) and its two answers (160x52).
    {"yesno1.zel", 1, 236, 84, 22, "このデータに上書きしますか？", INK(kQuestion)},
    {"yesno2.zel", 1, 236, 84, 22, "タイトルに戻りますか？", INK(kQuestion)},
    {"yesno3.zel", 1, 236, 84, 22, "ゲームを終了しますか？", INK(kQuestion)},
    {"yesno4.zel", 1, 236, 84, 22, "タイトルに戻りますか？", INK(kQuestion)},
    {"yesno5.zel", 1, 236, 84, 22, "このデータをロードしますか？", INK(kQuestion)},
    {"yesno6.zel", 1, 236, 84, 22, "クイックセーブをロードしますか？", INK(kQuestion)},
    {"yesno7.zel", 1, 236, 84, 22, "設定を初期値に戻しますか？", INK(kQuestion)},
    {"yesno3.zel", 2, 80, 26, 24, "はい", INK(kAnswer)},
    {"yesno3.zel", 5, 80, 26, 24, "いいえ", INK(kAnswer)},
    // The keyword window's category tabs (84x32), focused: frames 23-32.
    {"key_w.zel", 23, 42, 16, 16, "人物", INK(kTab)},
    {"key_w.zel", 24, 42, 16, 16, "場所", INK(kTab)},
    {"key_w.zel", 32, 42, 16, 16, "その他", INK(kTab)},
    // The save and load screen's buttons (150x38).
    {"save.zel", 2, 75, 19, 18, "表示と文字", INK(kScreen)},
    {"save.zel", 6, 75, 19, 18, "ロード", INK(kScreen)},
    {"load.zel", 6, 75, 19, 18, "セーブ", INK(kScreen)},
    {"load.zel", 37, 75, 19, 18, "ゲーム終了", INK(kScreen)},
    // The newest save's badge: the tab at the top of "new" (52x21 of 52x40).
    {"new.png", 1, 26, 10, 12, "最新", INK(kBadge)},
};

// The pixels the text's glyphs cover fully, as the font draws them with
// the text centred on (cx, cy): the label must be ink there.
std::vector<std::pair<int, int>> FullyInked(const Label& l) {
  std::vector<std::pair<int, int>> out;
  HostFont* font = HostCreateFont("IPAGothic", l.cell / 2, l.cell, 1);
  HostTextMetrics tm{};
  if (!font || !HostGetTextMetrics(font, &tm)) return out;
  struct Glyph {
    int penX;
    HostGlyphMetrics gm;
    std::vector<u8> bits;
  };
  std::vector<Glyph> glyphs;
  const std::string s = Utf8ToSjis(l.text);
  int width = 0;
  for (size_t i = 0; i < s.size();) {
    const bool dbcs = SjisIsLead(u8(s[i])) && i + 1 < s.size();
    const u32 code = dbcs ? (u32(u8(s[i])) << 8 | u8(s[i + 1])) : u8(s[i]);
    i += dbcs ? 2 : 1;
    Glyph g{width, {}, {}};
    const i64 bytes = HostGetGlyphGray(font, code, &g.gm, nullptr, 0);
    if (bytes > 0) {
      g.bits.resize(size_t(bytes));
      HostGetGlyphGray(font, code, &g.gm, g.bits.data(), u32(bytes));
    }
    width += g.gm.cellIncX;
    glyphs.push_back(g);
  }
  const int x0 = l.cx - width / 2, baseline = l.cy - l.cell / 2 + tm.ascent;
  for (const Glyph& g : glyphs) {
    const u32 pitch = (g.gm.blackBoxX + 3) & ~3u;
    for (u32 j = 0; j < g.gm.blackBoxY && !g.bits.empty(); ++j)
      for (u32 k = 0; k < g.gm.blackBoxX; ++k)
        if (g.bits[j * pitch + k] >= 52)  // of 64
          out.push_back({x0 + g.penX + g.gm.originX + int(k), baseline - g.gm.originY + int(j)});
  }
  HostDestroyFont(font);
  return out;
}

TEST_F(DemoPictures, EveryButtonAndQuestionSaysWhatItDoes) {
  for (const Label& l : kLabels) {
    SCOPED_TRACE(std::string(l.file) + " frame " + std::to_string(l.frame) + " " + l.text);
    std::vector<u8> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(Frame(l.file, l.frame, false, &rgb, &w, &h));
    const std::vector<std::pair<int, int>> ink = FullyInked(l);
    ASSERT_GE(ink.size(), 6u) << "the font draws the text";
    size_t inked = 0;
    for (const auto& [x, y] : ink) {
      ASSERT_TRUE(x >= 0 && y >= 0 && x < w && y < h) << x << "," << y << " outside " << w << "x" << h;
      const u8* p = &rgb[(size_t(y) * w + x) * 3];
      inked += std::abs(p[0] - l.r) <= 48 && std::abs(p[1] - l.g) <= 48 && std::abs(p[2] - l.b) <= 48;
    }
    EXPECT_GE(inked * 10, ink.size() * 9) << inked << " of " << ink.size() << " glyph pixels in the ink";
  }
}

// A slow double click on the bar's save, load, backlog or settings button:
// the second click lands where the first was, on the screen it opened, and
// must find no button of that screen there. The window stands at y 496.
TEST_F(DemoPictures, TheScreensOpenedFromTheBarHaveNoButtonOverIt) {
  struct Opens {
    int barId;  // the bar's hit id (button index + 1)
    const char* screenMap;
  } const kOpens[] = {{3, "saveip.msk"}, {4, "loadip.msk"}, {5, "blogip.msk"}, {6, "cfg_p1m.msk"}, {6, "cfg_p2m.msk"}};
  std::vector<u8> bar;
  int bw = 0, bh = 0;
  ASSERT_TRUE(Frame("Winip0.msk", 1, true, &bar, &bw, &bh));
  ASSERT_EQ(bw, 1280);
  ASSERT_EQ(bh, 224);
  for (const Opens& o : kOpens) {
    SCOPED_TRACE(o.screenMap);
    std::vector<u8> screen;
    int sw = 0, sh = 0;
    ASSERT_TRUE(Frame(o.screenMap, 1, true, &screen, &sw, &sh));
    ASSERT_EQ(sw, 1280);
    ASSERT_EQ(sh, 720);
    int barPixels = 0, onButtons = 0;
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        if (bar[(size_t(y) * bw + x) * 3] != o.barId) continue;
        ++barPixels;
        onButtons += screen[(size_t(y + 496) * sw + x) * 3] != 0;
      }
    EXPECT_GT(barPixels, 0);
    EXPECT_EQ(onButtons, 0) << "of the bar button's " << barPixels << " pixels";
  }
}

}  // namespace
