// A full message window (1280x224) of 100 double-byte characters: markup,
// line breaking and layout, then smoothed outlined drawing of every line,
// with the glyph cache cold (every glyph rendered) and warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "message/layout.h"
#include "message/markup.h"
#include "state/message_state.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/glyph_cache.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/glyph_renderer.h"
#include "platform/host/sjis.h"
#include "state/user_settings.h"

namespace {

constexpr int kSlot = 40;
constexpr int kW = 1280, kH = 224;

// 100 double-byte characters (the sentence has 80, all full-width) in one colour.
std::string MessageText() {
  const std::string sj = Utf8ToSjis(
      "夜明け前の港町に、古い灯台の光がゆっくりと回っていた。彼女は手紙を握りしめ、"
      "遠い島から届くはずの返事を待ちながら、波の音に耳を澄ませた。「もう少しだけ」と呟く。");
  std::string text = "%CF00F";
  // A character is two bytes, so i steps by two and wraps at the end of the sentence: 80
  // characters are 160 bytes, i goes from 158 back to 0, and the last 20 characters repeat its
  // opening.
  for (size_t i = 0, n = 0; n < 100; i = (i + 2) % sj.size(), ++n) text += sj.substr(i, 2);
  return text;
}

struct Window {
  std::vector<u8> layer;
  std::string source;
  Window() : layer(size_t(kW) * kH), source(MessageText()) {
    // The surface stays in its slot after the Window is gone, so later benchmarks reuse it.
    if (!Display.slots[kSlot]) Display.slots[kSlot] = HostCreateSurface(kW, kH, 32);
    GameSettings.FontEdge = 1;
  }
  // Clearing the whole state first makes each pass start alike. The steps then run in order on the
  // same text field, and Draw reads the layout words and colours they leave behind.
  void Prepare() {
    memset(&MessageState, 0, sizeof MessageState);
    MessageState.sizePercent = 100;
    MessageState.empty = 1;
    MessageState.waitSourcePos = -1;
    SjisCopyBounded(MessageState.text, sizeof MessageState.text, source.c_str());
    ParseRuby(MessageState.text, 0);
    BuildDisplayText(0, MessageState.text, 0, 0);
    WrapMessageText(MessageState.text);
    LayoutMessageAttributes();
  }
  void Draw() {
    HostSurface* s = Display.slots[kSlot];
    memset(s->pixels, 0, size_t(s->pitch) * s->height);
    memset(layer.data(), 0, layer.size());
    const char* t = MessageState.text;
    int len = int(strlen(t));
    std::string line;
    std::vector<u8> colours;
    int lineNo = 0;
    auto flush = [&] {
      if (!line.empty())
        DrawGlyphString(kSlot, 0, 40, 16 + lineNo * 40, 12, 24, MessageFontFace(), line.c_str(), layer.data(),
                        colours.data());
      line.clear();
      colours.clear();
    };
    for (int i = 0; i < len; ++i) {
      u32 word = MessageState.layout[i];
      // A byte with layout size zero is left out of the drawn string.
      if (LayoutSize(word) == 0) continue;
      // The flush must come before lineNo changes, since it takes the finished line's height from
      // it.
      if (int(LayoutLine(word)) != lineNo) {
        flush();
        lineNo = int(LayoutLine(word));
      }
      line += t[i];
      // One colour per byte, not per character, keeps this array in step with line.
      colours.push_back(MessageState.colourIndex[i]);
    }
    // No line change follows the last line, so it is drawn here.
    flush();
  }
};

void BM_MessageColdCache(benchmark::State& state) {
  Window w;
  for (auto _ : state) {
    // Emptying and reopening the cache is kept out of the measured time.
    state.PauseTiming();
    DestroyGlyphCaches(&GlyphCacheList);
    GetGlyphCache(MessageFontFace());
    state.ResumeTiming();
    w.Prepare();
    w.Draw();
  }
  DestroyGlyphCaches(&GlyphCacheList);
}
BENCHMARK(BM_MessageColdCache)->Unit(benchmark::kMillisecond);

void BM_MessageWarmCache(benchmark::State& state) {
  Window w;
  GetGlyphCache(MessageFontFace());
  // This untimed pass renders the glyphs, so the timed ones find them cached.
  w.Prepare();
  w.Draw();
  for (auto _ : state) {
    w.Prepare();
    w.Draw();
  }
  // Pixels the text covers, to show the window really holds the message.
  state.counters["covered"] = double(std::count_if(w.layer.begin(), w.layer.end(), [](u8 b) { return b != 0; }));
  // Lines count from 0, so the last byte's line plus one is the number of lines.
  state.counters["lines"] = double(LayoutLine(MessageState.layout[strlen(MessageState.text) - 1]) + 1);
  DestroyGlyphCaches(&GlyphCacheList);
}
BENCHMARK(BM_MessageWarmCache)->Unit(benchmark::kMillisecond);

void BM_LayoutOnly(benchmark::State& state) {
  Window w;
  for (auto _ : state) w.Prepare();
}
BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMillisecond);

}  // namespace
