// The sample story's settings screen, drawn by code from the screen's own
// layout table: "demo-config OUTDIR" writes "cfgbg.zel" (the base, the two
// pages' labels, the sample windows, every widget group in its states, the
// portraits and the buttons), "cfgbg.msk" (the base mask, then one alpha
// mask per frame) and the two hit maps "cfg_p1m.msk" and "cfg_p2m.msk".
// Plain and legible: flat panels, outlined boxes and labels in the
// installed Japanese gothic face.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"
#include "screens/config_layout.h"
#include "tools/asset_command.h"
#include "tools/asset_demo_draw.h"

namespace {

// Renders the settings screen as a list of Frames, each a colour buffer with an opacity mask of
// the same size and a screen position. DemoConfig checks that both pens are ready, then AllFrames
// puts each drawing in the slot named by its kCfgFrame constant. The frames are encoded twice in
// that order, as 24-bit pictures and as 8-bit masks, so index k means the same part in both files.
// The hit maps are not taken from the pixels: HitMap walks the same kConfigWidgets table as the
// drawing code, which keeps clickable areas and pictures in step.
struct Rgb {
  int r, g, b;
};

// rgb holds three bytes per pixel and mask one, both row by row from the top left. x and y place
// the frame on the screen, while the drawing methods take coordinates local to the frame.
struct Frame {
  int w = 0, h = 0, x = 0, y = 0;
  std::vector<u8> rgb;
  std::vector<u8> mask;
  // Needed by AllFrames, which sizes its vector first and then fills the slots by index. An
  // unfilled slot is 0x0 with empty buffers.
  Frame() = default;
  Frame(int width, int height, int px, int py)
      : w(width), h(height), x(px), y(py), rgb(size_t(width) * height * 3, 0), mask(size_t(width) * height, 0) {}
  // Overwrites both colour and mask, without blending, so the last call for a pixel wins. Pixels
  // outside the frame are dropped, which lets shapes and text run over an edge.
  void Set(int i, int j, Rgb c, int m) {
    if (i < 0 || j < 0 || i >= w || j >= h) return;
    u8* p = &rgb[(size_t(j) * w + i) * 3];
    // Keep pure black out of the pictures: it is the colour key of the text layers.
    p[0] = u8(std::clamp(c.r, 1, 255));
    p[1] = u8(std::clamp(c.g, 0, 255));
    p[2] = u8(std::clamp(c.b, 0, 255));
    mask[size_t(j) * w + i] = u8(std::clamp(m, 0, 255));
  }
  // The right and bottom edges are exclusive: Rect{0, 0, 2, 1} sets two pixels. An empty or
  // inverted rectangle sets none.
  void Fill(const Rect& r, Rgb c, int m) {
    for (int j = r.top; j < r.bottom; ++j)
      for (int i = r.left; i < r.right; ++i) Set(i, j, c, m);
  }
  // A panel with a one-pixel light rim.
  void Box(const Rect& r, Rgb fill, Rgb rim, int m) {
    // The inside goes first because the four rim strips overwrite its border. m applies to the
    // inside alone; the rim is opaque at 255 even when m is 0, which SampleWindow uses to draw an
    // outline around a clear middle.
    Fill(r, fill, m);
    Fill(Rect{r.left, r.top, r.right, r.top + 1}, rim, 255);
    Fill(Rect{r.left, r.bottom - 1, r.right, r.bottom}, rim, 255);
    Fill(Rect{r.left, r.top, r.left + 1, r.bottom}, rim, 255);
    Fill(Rect{r.right - 1, r.top, r.right, r.bottom}, rim, 255);
  }
};

// Labels: the story's Japanese face, ink laid over the frame's colour.
struct Pen {
  DemoPen pen;
  Pen(int cw, int ch) : pen(cw, ch) {}
  // Text at (x, y), the cell's top-left corner.
  void Draw(Frame& f, int x, int y, const char* utf8, Rgb c) const {
    pen.Draw(x, y, utf8, [&](int px, int py, int a) {
      // This test has to come before the call to Set, whose own bounds check would be too late for
      // the read of f.mask in its argument.
      if (px < 0 || py < 0 || px >= f.w || py >= f.h) return;
      // The larger of the two opacities is kept, so text never thins the panel under it: coverage
      // 90 on a panel of 235 leaves 235. On a clear layer the coverage itself becomes the mask and
      // gives the glyphs their soft edges.
      f.Set(px, py, c, std::max<int>(f.mask[size_t(py) * f.w + px], a));
    });
  }
  // Splits the spare room evenly in whole pixels: a text 64 wide in a box 100 wide starts 18 in. A
  // text wider than its box sticks out at both sides, and nothing clips it to the box, just to the
  // frame.
  void Centre(Frame& f, const Rect& r, const char* utf8, Rgb c) const {
    Draw(f, r.left + (r.right - r.left - pen.Width(utf8)) / 2, r.top + (r.bottom - r.top - pen.cellHeight) / 2, utf8,
         c);
  }
};

const Rgb kText{240, 240, 235}, kDim{150, 150, 160};
// The first three fills stand for option states 0, 1 and 2 in OptionFrame. kCurrent also colours
// ticks and the lit slider segments that have no focus.
const Rgb kNormal{60, 70, 95}, kFocused{95, 115, 160}, kCurrent{200, 150, 60}, kRim{210, 215, 230};

Rect Shift(const Rect& r, int dx, int dy) { return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
Rect WidgetRect(const ConfigWidget& w) { return Rect{w.left, w.top, w.right, w.bottom}; }

// An empty frame of a group: its placement and size, the group's box.
Frame GroupFrame(int page, int group) {
  // Group bounds are relative to the page's origin, so the origin is added for the placement but
  // not for the size. Drawing inside the frame then uses ConfigRectInGroup, which gives positions
  // within the group.
  const Point o = page == 1 ? kCfgPage1Origin : kCfgPage2Origin;
  const Rect b = ConfigGroupBounds(group);
  return Frame(b.right - b.left, b.bottom - b.top, o.x + b.left, o.y + b.top);
}

// What each option widget says.
const char* OptionLabel(int page, int id) {
  // The pages number their widgets separately, so the page must be tested first: id 66 is a
  // right-click choice on page 1 and a stop choice on page 2. An unlisted id gets an empty label
  // on page 1 but the "off" label on page 2.
  if (page == 1) {
    switch (id) {
      case 1: return "ウィンドウ";
      case 2: return "フルスクリーン";
      case 14: return "しない";
      case 15: return "する";
      case 27: return "表示する";
      case 28: return "表示しない";
      case 29: return "標準";
      case 30: return "選択";
      case 32: return "する";
      case 33: return "しない";
      case 34: return "遅い";
      case 35: return "やや遅い";
      case 36: return "普通";
      case 37: return "やや速い";
      case 38: return "瞬間";
      case 39: return "しない";
      case 40: return "する";
      case 44: return "既読のみ";
      case 45: return "すべて";
      case 47: return "動作する";
      case 48: return "停止する";
      case 49: return "変える";
      case 50: return "変えない";
      case 63: return "窓を消す";
      case 64: return "メニュー";
      case 65: return "セーブ";
      case 66: return "ロード";
      default: return "";
    }
  }
  switch (id) {
    case 66: return "止める";
    case 67: return "止めない";
    case 110: return "見本1";
    case 111: return "見本2";
    case 112: return "見本3";
    case 1: case 14: case 27: case 40: case 53: case 86: case 113: case 115: return "オン";
    default: return "オフ";
  }
}

// Indexed by portrait number, and by widget id minus 68 for the character buttons, so id 68 is the
// first name. Keep the number of names equal to kCfgPortraits: a missing one would be a null
// pointer handed to the pen.
const char* const kCharacterNames[kCfgPortraits] = {
    "ミナ", "トウヤ", "キャラ2", "キャラ3", "キャラ4", "キャラ5", "キャラ6", "キャラ7", "キャラ8",
    "キャラ9", "キャラ10", "キャラ11", "キャラ12", "キャラ13", "キャラ14", "キャラ15", "キャラ16", "ナレーション"};

// Options, toggles, the font button and character buttons of a page in one
// state (0 normal, 1 focused, 2 current), as the group frame of that state.
Frame OptionFrame(int page, int state, const Pen& pen, bool voiceButtons) {
  // voiceButtons takes precedence over page when the group is chosen; page still selects the
  // origin and the labels.
  const int group = voiceButtons ? kCfgGroupVoiceButton : page == 1 ? kCfgGroupOption1 : kCfgGroupOption2;
  Frame f = GroupFrame(page, group);
  const Rgb fill = state == 0 ? kNormal : state == 1 ? kFocused : kCurrent;
  for (const ConfigWidget& w : kConfigWidgets) {
    if (!InConfigGroup(w, group)) continue;
    const Rect r = ConfigRectInGroup(w, group);
    if (w.kind == kCfgToggle) {
      // A toggle's box keeps the normal fill in each state, and state 2 adds the tick. The tick is
      // ten small upright strokes whose tops run from row 8 down to row 11 at k = 3, then up to
      // row 5 at k = 9.
      f.Box(r, kNormal, kRim, 240);
      if (state == 2)  // the tick of a box that is on
        for (int k = 0; k < 10; ++k) f.Fill(Rect{r.left + 6 + k, r.top + 11 - std::abs(k - 3), r.left + 8 + k,
                                                 r.top + 14 - std::abs(k - 3)}, kCurrent, 255);
      continue;
    }
    f.Box(r, fill, kRim, 235);
    // The font button gets its box but no text here.
    if (w.kind == kCfgCharacter) pen.Centre(f, r, kCharacterNames[w.id - 68], kText);
    else if (w.kind != kCfgFontNext) pen.Centre(f, r, OptionLabel(page, w.id), kText);
  }
  return f;
}

// The sliders of a page (or the character's voice slider alone): off or on,
// plain or focused.
Frame SliderFrame(int page, bool on, bool focused, bool characterSlider) {
  // characterSlider matters on page 2 alone; page 1 has a single slider group.
  const int group = page == 1 ? kCfgGroupSlider1 : characterSlider ? kCfgGroupVoiceSlider : kCfgGroupSlider2;
  Frame f = GroupFrame(page, group);
  const Rgb lit = focused ? Rgb{250, 205, 110} : kCurrent;
  for (const ConfigWidget& w : kConfigWidgets) {
    if (!InConfigGroup(w, group)) continue;
    const Rect r = ConfigRectInGroup(w, group);
    for (int n = 1; n <= kCfgSliderSegments; ++n) {
      // Segment n lies between the on-widths of n - 1 and n, pulled in by 2 pixels at each side,
      // which leaves a gap of 4 between neighbours. HitMap takes its steps from the same function,
      // so what is drawn and what is clicked line up.
      const Rect seg{r.left + ConfigSliderOnWidth(n - 1) + 2, r.top + 3, r.left + ConfigSliderOnWidth(n) - 2,
                     r.bottom - 3};
      if (on) f.Box(seg, lit, kRim, 245);
      else f.Box(seg, focused ? kFocused : kNormal, kRim, 220);
    }
  }
  return f;
}

Frame Badges() {
  Frame f = GroupFrame(2, kCfgGroupBadge);
  for (const ConfigWidget& w : kConfigWidgets) {
    if (!InConfigGroup(w, kCfgGroupBadge)) continue;
    const Rect r = ConfigRectInGroup(w, kCfgGroupBadge);
    // The dot of radius 6 is centred 14 pixels from the widget's right edge and spans 20 to 8
    // pixels from it, so scanning the last 24 columns is enough. The 0.5 measures from pixel
    // centres and keeps the dot symmetrical.
    const double cx = r.right - 14, cy = (r.top + r.bottom) / 2.0;
    for (int j = r.top; j < r.bottom; ++j)
      for (int i = r.right - 24; i < r.right; ++i)
        if (std::hypot(i + 0.5 - cx, j + 0.5 - cy) < 6) f.Set(i, j, Rgb{90, 220, 120}, 255);
  }
  return f;
}

Frame FullLayer() { return Frame(1280, 720, 0, 0); }

// A frame drawn whole, cut to what it shows: every pixel the screen loads
// when it opens costs time.
Frame Cropped(const Frame& f) {
  // The box starts inverted, left at the full width and right at 0, so a frame with no visible
  // pixel still has r <= l after the scan.
  int l = f.w, t = f.h, r = 0, b = 0;
  for (int j = 0; j < f.h; ++j)
    for (int i = 0; i < f.w; ++i)
      if (f.mask[size_t(j) * f.w + i]) {
        l = std::min(l, i);
        t = std::min(t, j);
        r = std::max(r, i + 1);
        b = std::max(b, j + 1);
      }
  // Nothing visible: a clear 2x1 frame keeps the slot filled with a picture of non-zero size, so
  // later frame indices do not move.
  if (r <= l || b <= t) return Frame(2, 1, f.x, f.y);
  // The cut-off margin is added to the placement, so the visible pixels stay where they were on
  // the screen.
  Frame out(r - l, b - t, f.x + l, f.y + t);
  for (int j = t; j < b; ++j)
    for (int i = l; i < r; ++i) {
      const size_t from = size_t(j) * f.w + i, to = size_t(j - t) * out.w + (i - l);
      std::copy_n(&f.rgb[from * 3], 3, &out.rgb[to * 3]);
      out.mask[to] = f.mask[from];
    }
  return out;
}

Frame Base() {
  // A vertical gradient from (20, 28, 52) at the top to (49, 63, 111) in the last row. It stays
  // uncropped at 1280x720 because DemoConfig writes its mask with that fixed size.
  Frame f = FullLayer();
  for (int j = 0; j < 720; ++j)
    for (int i = 0; i < 1280; ++i) f.Set(i, j, Rgb{20 + j / 24, 28 + j / 20, 52 + j / 12}, 232);
  return f;
}

// y counts from the page origin. In PageLayer's two label tables x = 30 means screen column 30,
// and other values count from the origin.
struct Label {
  int x, y;
  const char* text;
};

Frame PageLayer(int page, const Pen& pen, const Pen& small) {
  Frame f = FullLayer();
  const Point o = page == 1 ? kCfgPage1Origin : kCfgPage2Origin;
  pen.Draw(f, 30, 24, page == 1 ? "設定　表示と文字" : "設定　サウンド", kText);
  static const Label kPage1[] = {
      {30, 0, "画面モード"},     {30, 34, "ウィンドウ濃度"}, {30, 69, "演出スキップ"},   {30, 100, "履歴の濃度"},
      {30, 134, "確認ダイアログ"}, {260, 134, "フォント"},    {30, 200, "カーソル移動"},   {30, 234, "文字の速さ"},
      {30, 268, "カーソル消去"},   {30, 302, "消去まで"},      {30, 336, "スキップ"},       {30, 370, "選択肢でスキップ停止"},
      {30, 404, "非アクティブ時"}, {30, 438, "既読文字の色"}, {30, 472, "オート速度"},     {30, 506, "選択肢でオート停止"},
      {30, 540, "右クリック"},
  };
  static const Label kPage2[] = {
      {30, 0, "音楽"},           {30, 40, "音楽の音量"},    {30, 80, "効果音"},           {30, 120, "効果音の音量"},
      {30, 160, "システム音"},   {30, 200, "システム音量"}, {30, 240, "キャラクター"},   {250, 0, "ムービー"},
      {250, 40, "ムービー音量"}, {250, 80, "全ての声"},     {250, 120, "声の音量"},       {250, 200, "クリックで声"},
      {250, 240, "この声"},      {250, 280, "この声の音量"}, {250, 320, "声の見本"},      {250, 360, "グループ1"},
      {250, 400, "グループ2"},
  };
  for (const Label& l : page == 1 ? std::vector<Label>(std::begin(kPage1), std::end(kPage1))
                                   : std::vector<Label>(std::begin(kPage2), std::end(kPage2))) {
    // The value 30 is the marker for the left column, so a label beside the widgets cannot use an
    // offset of exactly 30.
    const int x = l.x == 30 ? 30 : o.x + l.x;  // the left column, or beside the widgets
    pen.Draw(f, x, o.y + l.y + 4, l.text, kText);
  }
  if (page == 1) {
    static const Label kTimes[] = {{28, 302, "5秒"}, {108, 302, "10秒"}, {188, 302, "15秒"}};
    for (const Label& l : kTimes) small.Draw(f, o.x + l.x, o.y + l.y + 4, l.text, kDim);
    small.Draw(f, kCfgMsgSampleRect.left, kCfgMsgSampleRect.top - 22, "メッセージ", kDim);
    small.Draw(f, kCfgLogSampleRect.left, kCfgLogSampleRect.top - 22, "履歴", kDim);
  }
  return f;
}

// Each sample area has two frames at the same place: an opaque plain fill, and an overlay of two
// nested outlines with mask 0 between and inside them, so that what lies beneath shows through.
Frame SampleWindow(const Rect& r, bool overlay) {
  Frame f(r.right - r.left, r.bottom - r.top, r.left, r.top);
  if (!overlay) {
    f.Fill(Rect{0, 0, f.w, f.h}, Rgb{30, 40, 80}, 255);
    return f;
  }
  f.Box(Rect{0, 0, f.w, f.h}, Rgb{0, 0, 0}, kRim, 0);
  f.Box(Rect{2, 2, f.w - 2, f.h - 2}, Rgb{0, 0, 0}, Rgb{120, 140, 190}, 0);
  return f;
}

Frame Portrait(int c, const Pen& pen) {
  const Rect r = kCfgPortraitRect;
  Frame f(r.right - r.left, r.bottom - r.top, r.left, r.top);
  // The multipliers spread the colours so neighbours differ: c = 0 gives (80, 90, 110) and c = 1
  // gives (117, 143, 181). The remainders keep each channel between 80 and 229, clear of the dark
  // panel.
  const Rgb tone{80 + (c * 37) % 150, 90 + (c * 53) % 130, 110 + (c * 71) % 120};
  f.Box(Rect{0, 0, f.w, f.h}, Rgb{35, 40, 60}, kRim, 230);
  for (int j = 0; j < f.h; ++j)
    for (int i = 0; i < f.w; ++i) {
      const bool head = std::hypot(i - f.w / 2.0, j - 95.0) < 45;
      // The shoulders are 35 wide to each side at row 145 and widen by half a pixel per row.
      const bool body = j > 145 && j < 250 && std::abs(i - f.w / 2.0) < 35 + (j - 145) * 0.5;
      if (head || body) f.Set(i, j, tone, 250);
    }
  // Drawn last, so the name stays on top wherever the figure reaches into its strip.
  pen.Centre(f, Rect{0, f.h - 40, f.w, f.h - 8}, kCharacterNames[c], kText);
  return f;
}

// In the order of kCfgButtonRects; the index also sets the button's frame slot and its hit id, so
// reorder them together.
const char* const kButtonLabels[9] = {"表示と文字", "サウンド", "セーブ", "ロード", "メニュー",
                                      "初期化", "ゲームに戻る", "タイトルへ", "終了"};

// State 0 is normal, 1 focused and 2 unavailable, with a grey fill and dim text.
Frame Button(int i, int state, const Pen& pen) {
  const Rect r = kCfgButtonRects[i];
  Frame f(r.right - r.left, r.bottom - r.top, r.left, r.top);
  f.Box(Rect{0, 0, f.w, f.h}, state == 1 ? kFocused : state == 2 ? Rgb{45, 45, 50} : kNormal, kRim, 240);
  pen.Centre(f, Rect{0, 0, f.w, f.h}, kButtonLabels[i], state == 2 ? kDim : kText);
  return f;
}

// Byte = widget id over each widget (a slider by its step under the
// pointer), over the page's buttons (not its own page's).
std::vector<u8> HitMap(int page) {
  // 0 means nothing under the pointer. Ids are stored in one byte, so each must stay within 255,
  // slider steps included. Where areas overlap, the later fill wins.
  std::vector<u8> hit(size_t(1280) * 720, 0);
  auto fill = [&](const Rect& r, int id) {
    for (int j = std::max(r.top, 0); j < std::min(r.bottom, 720); ++j)
      for (int i = std::max(r.left, 0); i < std::min(r.right, 1280); ++i) hit[size_t(j) * 1280 + i] = u8(id);
  };
  const Point o = page == 1 ? kCfgPage1Origin : kCfgPage2Origin;
  for (const ConfigWidget& w : kConfigWidgets) {
    if (w.page != page) continue;
    const Rect r = Shift(WidgetRect(w), o.x, o.y);
    if (w.kind != kCfgSlider) {
      fill(r, w.id);
      continue;
    }
    // A slider uses a run of ids: its own for the zero strip at the left, then id + n for segment
    // n. One with id 20 would give 20 in the strip and 23 in the third segment, so those following
    // ids must stay free on that page. Unlike the drawn segments, these areas touch, so a click in
    // a gap still counts.
    fill(Rect{r.left, r.top, r.left + kCfgSliderZeroStrip, r.bottom}, w.id);
    for (int n = 1; n <= kCfgSliderSegments; ++n) {
      const int from = n == 1 ? kCfgSliderZeroStrip : ConfigSliderOnWidth(n - 1);
      fill(Rect{r.left + from, r.top, r.left + ConfigSliderOnWidth(n), r.bottom}, w.id + n);
    }
  }
  for (int i = 0; i < 9; ++i)
    if (kCfgButtonFirst + i != 100 + page) fill(kCfgButtonRects[i], kCfgButtonFirst + i);
  return hit;
}

bool Write(const std::string& path, const std::vector<u8>& bytes) {
  return HostWriteFileAtomic(path, bytes.data(), bytes.size());
}

// bits is 24 for pictures, whose pixels are colour planes, and 8 for masks and hit maps, whose
// pixels are single bytes with a grey palette.
bool WriteZel(const std::string& path, u16 bits, const std::vector<ZelWriteFrame>& frames) {
  std::vector<u8> out;
  std::string error;
  if (!ZelBuild("ZELF", bits, frames, &out, &error)) {
    fprintf(stderr, "demo-config: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return Write(path, out);
}

std::vector<Frame> AllFrames(const Pen& pen, const Pen& small) {
  // The kCfgFrame constants are the contract with the screen's layout: a drawing in the wrong slot
  // would show as another part.
  std::vector<Frame> f(kCfgFrameCount);
  f[kCfgFrameBase] = Base();
  f[kCfgFrameLayer1] = Cropped(PageLayer(1, pen, small));
  f[kCfgFrameLayer2] = Cropped(PageLayer(2, pen, small));
  f[kCfgFrameLogSample] = SampleWindow(kCfgLogSampleRect, false);
  f[kCfgFrameMsgSample] = SampleWindow(kCfgMsgSampleRect, false);
  f[kCfgFrameLogOverlay] = SampleWindow(kCfgLogSampleRect, true);
  f[kCfgFrameMsgOverlay] = SampleWindow(kCfgMsgSampleRect, true);
  // The low bit of k is on or off and the upper one the focus: 0 is plain off, 1 plain on, 2
  // focused off, 3 focused on.
  for (int k = 0; k < 4; ++k) {
    f[kCfgFrameSlider1 + k] = SliderFrame(1, k % 2 == 1, k >= 2, false);
    f[kCfgFrameSlider2 + k] = SliderFrame(2, k % 2 == 1, k >= 2, false);
    f[kCfgFrameVoiceSlider + k] = SliderFrame(2, k % 2 == 1, k >= 2, true);
  }
  for (int s = 0; s < 3; ++s) {
    f[kCfgFrameOption1 + s] = OptionFrame(1, s, small, false);
    f[kCfgFrameOption2 + s] = OptionFrame(2, s, small, false);
    f[kCfgFrameVoiceButton + s] = OptionFrame(2, s, small, true);
  }
  f[kCfgFrameVoiceBadge] = Badges();
  for (int c = 0; c < kCfgPortraits; ++c) f[kCfgFramePortrait + c] = Portrait(c, pen);
  for (int i = 0; i < 9; ++i) {
    // Buttons take two slots each, normal then focused, so button 6 uses offsets 12 and 13. Its
    // unavailable look has a slot of its own.
    f[kCfgFrameButton + 2 * i] = Button(i, 0, small);
    f[kCfgFrameButton + 2 * i + 1] = Button(i, 1, small);
  }
  f[kCfgFrameBackAtTitle] = Button(6, 2, small);
  return f;
}

int DemoConfig(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-config OUTDIR\n");
    return 2;
  }
  const std::string dir = args[0];
  if (!HostMakeDirs(dir)) {
    fprintf(stderr, "demo-config: cannot make %s: %s\n", dir.c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  const Pen pen(8, 16), small(7, 14);
  // Checked before anything is drawn, so without a usable face the command ends with code 1 and
  // writes no files.
  if (!DemoPenReady(pen.pen, "demo-config") || !DemoPenReady(small.pen, "demo-config")) return 1;
  const std::vector<Frame> frames = AllFrames(pen, small);
  std::vector<ZelWriteFrame> pictures, masks;
  // The base mask first, then each frame's own.
  masks.push_back({1280, 720, 0, 0, 0, frames[0].mask, GreyPalette()});
  for (const Frame& f : frames) {
    pictures.push_back({u32(f.w), u32(f.h), f.x, f.y, 0, PlanesFromRgb(f.rgb.data(), u32(f.w), u32(f.h)), {}});
    // Frame 0 is skipped because its mask is already in the list. Adding it again would shift each
    // later mask by one against its picture.
    if (&f != &frames[0]) masks.push_back({u32(f.w), u32(f.h), f.x, f.y, 0, f.mask, GreyPalette()});
  }
  if (!WriteZel(dir + "/cfgbg.zel", 24, pictures) || !WriteZel(dir + "/cfgbg.msk", 8, masks)) return 1;
  for (int page = 1; page <= 2; ++page) {
    const std::string name = dir + "/cfg_p" + std::to_string(page) + "m.msk";
    if (!WriteZel(name, 8, {{1280, 720, 0, 0, 0, HitMap(page), GreyPalette()}})) return 1;
  }
  return 0;
}

}  // namespace

KELT_ASSET_COMMAND("demo-config", "OUTDIR  the sample story's settings screen (cfgbg.zel/.msk, cfg_p1m/cfg_p2m.msk)",
                   DemoConfig);
