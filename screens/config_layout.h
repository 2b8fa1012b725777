// The settings screen's layout: the frames of "cfgbg.zel", where each widget
// sits inside the frames of its group, and the key-focus grids of the two
// pages. The screen draws and hit-tests from it and the asset tool draws the
// sample story's pictures and hit maps from it, so the two always agree.
// Header only: the asset tool links no screen code.
#pragma once
#include "platform/host/kelt_types.h"

// Frames of "cfgbg.zel", counted from 0 (frame k lives in slot 923 + k and is
// frame k + 1 of the file; frame k's alpha mask is frame k + 1 of
// "cfgbg.msk", whose first frame is the base mask).
enum ConfigFrame : int {
  kCfgFrameBase = 0,
  kCfgFrameLayer1 = 1,         // page 1's labels over the base
  kCfgFrameLogSample = 2,      // page 1: the backlog sample window
  kCfgFrameMsgSample = 3,      // page 1: the message sample window
  kCfgFrameSlider1 = 4,        // page 1 sliders: off, on, off focused, on focused (4-7)
  kCfgFrameOption1 = 8,        // page 1 options: normal, focused, current (8-10)
  kCfgFrameLayer2 = 11,        // page 2's labels over the base
  kCfgFrameOption2 = 12,       // page 2 options and character buttons: normal, focused, current (12-14)
  kCfgFrameSlider2 = 15,       // page 2 sliders (15-18)
  kCfgFrameVoiceBadge = 19,    // the voice-on badge of a character button
  kCfgFrameVoiceButton = 20,   // the character's voice pair and samples: normal, focused, current (20-22)
  kCfgFrameVoiceSlider = 23,   // the character's voice slider (23-26)
  kCfgFramePortrait = 27,      // 27 + c: the portrait of voice character c (0-17)
  kCfgFrameLogOverlay = 45,
  kCfgFrameMsgOverlay = 46,
  kCfgFrameButton = 47,        // 47 + 2i normal, 48 + 2i focused: button 101 + i (i 0-8)
  kCfgFrameBackAtTitle = 65,   // button 107 while the screen was opened from the title menu
  kCfgFrameCount = 66,
};

constexpr int kCfgPortraits = 18;
constexpr int kCfgButtonFirst = 101, kCfgButtonLast = 109;

// What a widget is, for the drawing and the input.
enum ConfigWidgetKind : u8 {
  kCfgOption = 1,     // one value of a setting
  kCfgSlider = 2,     // ids first..first + 10: eleven values over ten segments
  kCfgToggle = 3,     // 46 and 62: a box that flips its setting
  kCfgFontNext = 4,   // 31: the next face of the font list
  kCfgCharacter = 5,  // 68-74: the voice character page 2 shows
  kCfgVoiceButton = 6,  // 86/87 and the samples 110-112
};

// A widget's rectangle {left, top, right, bottom} on its page (from the
// page's origin); a slider's rectangle covers its ten segments. The frames
// of a group share one placement, the group's bounding box, so each frame
// holds no more than its widgets; ConfigRectInGroup gives a rectangle in
// the coordinates of the group's frames.
struct ConfigWidget {
  u8 id;    // a slider's first id
  u8 page;  // 1 or 2
  u8 kind;  // ConfigWidgetKind
  i16 left, top, right, bottom;
};

// Segments of a slider: the first 27 pixels wide, eight of 21, the last 33.
constexpr int kCfgSliderWidth = 228;
constexpr int kCfgSliderSegments = 10;
// The right edge of the part drawn from the on frame with n segments on (0-10).
constexpr int ConfigSliderOnWidth(int n) {
  return n <= 0 ? 0 : n >= kCfgSliderSegments ? kCfgSliderWidth : 27 + 21 * (n - 1);
}
// The strip at a slider's left edge that stands for its lowest value (no
// segment on); the rest of the first segment is one segment on.
constexpr int kCfgSliderZeroStrip = 8;

inline constexpr ConfigWidget kConfigWidgets[] = {
    // Page 1 (its frames sit at kCfgPage1Origin).
    {1, 1, kCfgOption, 0, 0, 120, 24},        {2, 1, kCfgOption, 124, 0, 244, 24},
    {3, 1, kCfgSlider, 0, 34, 228, 60},       {14, 1, kCfgOption, 0, 69, 120, 93},
    {15, 1, kCfgOption, 124, 69, 244, 93},    {16, 1, kCfgSlider, 0, 100, 228, 126},
    {27, 1, kCfgOption, 0, 134, 120, 158},    {28, 1, kCfgOption, 124, 134, 244, 158},
    {29, 1, kCfgOption, 358, 134, 478, 158},  {30, 1, kCfgOption, 482, 134, 602, 158},
    {31, 1, kCfgFontNext, 358, 166, 603, 192},
    {32, 1, kCfgOption, 0, 200, 120, 224},    {33, 1, kCfgOption, 124, 200, 244, 224},
    {34, 1, kCfgOption, 0, 234, 107, 258},    {35, 1, kCfgOption, 111, 234, 218, 258},
    {36, 1, kCfgOption, 222, 234, 329, 258},  {37, 1, kCfgOption, 333, 234, 440, 258},
    {38, 1, kCfgOption, 444, 234, 551, 258},
    {39, 1, kCfgOption, 0, 268, 120, 292},    {40, 1, kCfgOption, 124, 268, 244, 292},
    {41, 1, kCfgOption, 0, 302, 24, 324},     {42, 1, kCfgOption, 80, 302, 104, 324},
    {43, 1, kCfgOption, 160, 302, 184, 324},
    {44, 1, kCfgOption, 0, 336, 121, 360},    {45, 1, kCfgOption, 125, 336, 245, 360},
    {46, 1, kCfgToggle, 0, 370, 24, 392},
    {47, 1, kCfgOption, 0, 404, 120, 428},    {48, 1, kCfgOption, 124, 404, 244, 428},
    {49, 1, kCfgOption, 0, 438, 120, 462},    {50, 1, kCfgOption, 124, 438, 244, 462},
    {51, 1, kCfgSlider, 0, 472, 228, 498},
    {62, 1, kCfgToggle, 0, 506, 24, 528},
    {63, 1, kCfgOption, 0, 540, 120, 564},    {64, 1, kCfgOption, 124, 540, 244, 564},
    {65, 1, kCfgOption, 248, 540, 368, 564},  {66, 1, kCfgOption, 372, 540, 492, 564},
    // Page 2 (its frames sit at kCfgPage2Origin).
    {1, 2, kCfgOption, 0, 0, 120, 24},        {2, 2, kCfgOption, 124, 0, 244, 24},
    {3, 2, kCfgSlider, 0, 40, 228, 66},
    {14, 2, kCfgOption, 400, 0, 520, 24},     {15, 2, kCfgOption, 524, 0, 644, 24},
    {16, 2, kCfgSlider, 400, 40, 628, 66},
    {27, 2, kCfgOption, 0, 80, 120, 104},     {28, 2, kCfgOption, 124, 80, 244, 104},
    {29, 2, kCfgSlider, 0, 120, 228, 146},
    {40, 2, kCfgOption, 400, 80, 520, 104},   {41, 2, kCfgOption, 524, 80, 644, 104},
    {42, 2, kCfgSlider, 400, 120, 628, 146},
    {53, 2, kCfgOption, 0, 160, 120, 184},    {54, 2, kCfgOption, 124, 160, 244, 184},
    {55, 2, kCfgSlider, 0, 200, 228, 226},
    {66, 2, kCfgOption, 400, 200, 519, 224},  {67, 2, kCfgOption, 523, 200, 642, 224},
    {68, 2, kCfgCharacter, 0, 240, 234, 270}, {69, 2, kCfgCharacter, 0, 280, 234, 310},
    {70, 2, kCfgCharacter, 0, 320, 234, 350}, {72, 2, kCfgCharacter, 0, 360, 234, 390},
    {73, 2, kCfgCharacter, 0, 400, 234, 430}, {74, 2, kCfgCharacter, 0, 440, 234, 470},
    {86, 2, kCfgVoiceButton, 400, 240, 520, 264}, {87, 2, kCfgVoiceButton, 524, 240, 644, 264},
    {88, 2, kCfgSlider, 400, 280, 628, 308},
    {110, 2, kCfgVoiceButton, 400, 320, 479, 344}, {111, 2, kCfgVoiceButton, 483, 320, 562, 344},
    {112, 2, kCfgVoiceButton, 566, 320, 645, 344},
    {113, 2, kCfgOption, 400, 360, 519, 384}, {114, 2, kCfgOption, 523, 360, 642, 384},
    {115, 2, kCfgOption, 400, 400, 519, 424}, {116, 2, kCfgOption, 523, 400, 642, 424},
};
constexpr int kConfigWidgetCount = int(sizeof kConfigWidgets / sizeof kConfigWidgets[0]);

// The groups of frames that share a placement.
enum ConfigGroup : int {
  kCfgGroupOption1,      // frames 8-10: page 1's options, toggles and font button
  kCfgGroupSlider1,      // frames 4-7: page 1's sliders
  kCfgGroupOption2,      // frames 12-14: page 2's options and character buttons
  kCfgGroupSlider2,      // frames 15-18: page 2's sliders but the character's
  kCfgGroupBadge,        // frame 19: the character buttons' badges
  kCfgGroupVoiceButton,  // frames 20-22: the character's voice pair and samples
  kCfgGroupVoiceSlider,  // frames 23-26: the character's voice slider
  kCfgGroupCount,
};

constexpr bool InConfigGroup(const ConfigWidget& w, int group) {
  switch (group) {
    case kCfgGroupOption1: return w.page == 1 && w.kind != kCfgSlider;
    case kCfgGroupSlider1: return w.page == 1 && w.kind == kCfgSlider;
    case kCfgGroupOption2: return w.page == 2 && (w.kind == kCfgOption || w.kind == kCfgCharacter);
    case kCfgGroupSlider2: return w.page == 2 && w.kind == kCfgSlider && w.id != 88;
    case kCfgGroupBadge: return w.page == 2 && w.kind == kCfgCharacter;
    case kCfgGroupVoiceButton: return w.page == 2 && w.kind == kCfgVoiceButton;
    case kCfgGroupVoiceSlider: return w.page == 2 && w.kind == kCfgSlider && w.id == 88;
    default: return false;
  }
}

// The group's bounding box on its page.
constexpr Rect ConfigGroupBounds(int group) {
  Rect r{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  for (const ConfigWidget& w : kConfigWidgets) {
    if (!InConfigGroup(w, group)) continue;
    r.left = w.left < r.left ? w.left : r.left;
    r.top = w.top < r.top ? w.top : r.top;
    r.right = w.right > r.right ? w.right : r.right;
    r.bottom = w.bottom > r.bottom ? w.bottom : r.bottom;
  }
  return r;
}

// A widget's rectangle in the coordinates of a group's frames.
constexpr Rect ConfigRectInGroup(const ConfigWidget& w, int group) {
  const Rect b = ConfigGroupBounds(group);
  return Rect{w.left - b.left, w.top - b.top, w.right - b.left, w.bottom - b.top};
}

// Where the sample story's pictures put things (the screen itself reads every
// placement from the frame records).
constexpr Point kCfgPage1Origin{206, 113};
constexpr Point kCfgPage2Origin{170, 96};
// The lower buttons stay left of x 962, clear of the message bar below the
// screen (window y 496 + 178 and on), so that the second click of a slow
// double click on the bar's settings button lands on no button.
constexpr Rect kCfgButtonRects[9] = {
    {480, 20, 610, 52},   {620, 20, 750, 52},   {760, 20, 890, 52},   {900, 20, 1030, 52}, {1040, 20, 1170, 52},
    {390, 680, 520, 712}, {530, 680, 660, 712}, {670, 680, 800, 712}, {810, 680, 940, 712},
};
constexpr Rect kCfgMsgSampleRect{850, 250, 1220, 390};
constexpr Rect kCfgLogSampleRect{850, 470, 1220, 610};
constexpr Rect kCfgPortraitRect{920, 130, 1160, 430};

// The settings preview: a 631x537 picture blended at (538, 81).
constexpr int kCfgPreviewWidth = 631, kCfgPreviewHeight = 537;
constexpr Point kCfgPreviewOrigin{538, 81};

// Key focus: 25 rows of 16 item ids per page (each slider by one of its ids).
constexpr int kCfgGridRows = 25, kCfgGridColumns = 16;
using ConfigGridCells = u8[kCfgGridRows][kCfgGridColumns];
inline constexpr ConfigGridCells kConfigGrid1 = {
    {102, 103, 104, 105}, {1, 2, 3},         {14, 15, 16},      {27, 28, 29, 30},  {0, 0, 31, 31},
    {32, 33},             {0, 0, 34, 35, 36, 37, 38},            {39, 40},          {41, 42, 43},
    {0, 0, 0, 44, 45},    {0, 0, 0, 46},     {47, 48},          {49, 50},          {0, 0, 51, 51},
    {0, 0, 0, 62},        {63, 64, 65, 66},  {106, 107, 108, 109},
};
inline constexpr ConfigGridCells kConfigGrid2 = {
    {101, 103, 104, 105}, {1, 2, 14, 15, 113, 114}, {3, 0, 16, 0, 115, 116}, {27, 28, 40, 41},
    {29, 0, 42},          {53, 54},                 {55, 0, 66, 67},         {68, 0, 86, 87},
    {69, 0, 88},          {70, 0, 110, 111, 112},   {72},                    {73},
    {74},                 {},                       {},                      {},
    {106, 107, 108, 109},
};

// The widget of a page that holds an id (a slider by any of its eleven ids);
// null when the page has none.
constexpr const ConfigWidget* FindConfigWidget(int page, int id) {
  for (const ConfigWidget& w : kConfigWidgets) {
    if (w.page != page) continue;
    if (w.kind == kCfgSlider ? (id >= w.id && id <= w.id + kCfgSliderSegments) : id == w.id) return &w;
  }
  return nullptr;
}
