/*
 * Draws the current message in one of two forms, a text window or a full novel page. Both forms
 * keep a base picture without text, a text slot with a byte layer beside it, and a composite of
 * the two that is put onto the screen image. A frame notes how many bytes were shown, lets the
 * typewriter advance that count, draws just the bytes in between, blends them onto the composite
 * and runs the glyph fades. The line and column reached are carried between frames in the shared
 * message state, so whoever draws from byte 0 must zero them first. Links found while novel text
 * is drawn are recorded as rectangles for the mouse test.
 */
#include "message/bar_buttons.h"
#include "message/message_draw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "message/backlog.h"
#include "message/glyph_fade.h"
#include "message/layout.h"
#include "message/markup.h"
#include "message/message_commands.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "message/typewriter.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/glyph_renderer.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/host/sjis.h"
#include "state/user_settings.h"
#include "state/keyword_flags.h"
#include "platform/graphics/main_window.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "platform/graphics/system_pictures.h"
#include "script/vm/choice_menu.h"

// The links that the mouse is tested against now. DrawTextWithLinks appends to it and never
// removes, so code that draws the same text again must first cut the list back.
std::vector<LinkRect> LinkRectList;
// Asks the next frame to blend the whole text slot over the composite, not just the newly typed
// pieces; in the window it also has the base rebuilt first.
u32 MessageRedrawPending;

namespace {

// The links the story's novel page recorded as its text was typed: what the
// list on screen is given back when the page is drawn again. The current
// message's own begin at MessageLinksFrom.
std::vector<LinkRect> PageLinkRects;
// Index into PageLinkRects, taken on a message's first frame; RedrawNovelPage cuts the list here
// before drawing that message again.
size_t MessageLinksFrom;

// Left edge of the text in both forms. Together with the right edge 947 used in AdvLineX it gives
// the centre 635, so a change here needs those two numbers changed as well.
constexpr int kTextLeft = 323;
constexpr int kAdvFirstLineTop = 84;
constexpr int kLineGap = 9;
constexpr int kNovelTop = 36;
// Equals a 24-pixel cell plus kLineGap at size 100. It stays fixed for other sizes.
constexpr int kNovelLinePitch = 33;

// Width of one byte's cell, not of one character: size 100 gives 12, so a double-byte character
// takes 24, the same as its cell height. Fractions are cut, so 120 gives 14.
int Advance(u32 size) { return int(double(size) * 0.12); }
int CellHeight(u32 size) { return int(double(size) * 0.24); }

const char* TextFace(int specialFont) {
  return specialFont ? GameSettings.SpecialFontName : MessageFontFace();
}
const char* RubyFace() { return GameSettings.UseDefaultFont ? GameSettings.FontName : MessageFontFace(); }

// Chooses how text reaches the composite: blended through the byte layer when on, copied with a
// colour key by KeyTextOnto when off.
bool Smooth() { return SmoothTextEnabled != 0; }

// 0x00BBGGRR of a colour index's top colour.
u32 IndexColourBgr(u32 index) {
  // Only the low four bits count, so index 16 reads entry 0. Red and blue then change places:
  // 0xFF8040 becomes 0x4080FF.
  const u32 rgb = GlyphColorTables.top[index & 15];
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Copies without scaling, since the target takes its size from the source rectangle. The list
// holds pointers to both rectangles and must end with the kEndOfBlitList entry.
void CopyRect(int dst, int src, const Rect& from, i32 x, i32 y) {
  const Rect to{x, y, x + (from.right - from.left), y + (from.bottom - from.top)};
  BlitCommand list[2]{};
  list[0] = BlitCommand{dst, src, &from, &to, 0};
  list[1].dstSlot = kEndOfBlitList;
  RunBlitList(list);
}

// The layer has one byte per pixel, so the pitch is also the right-hand limit. The rectangle is
// clipped to the layer first, and an empty one clears nothing.
void ClearLayer(u8* layer, int pitch, const Rect& r, int rows) {
  const int l = std::max(0, r.left), rr = std::min(pitch, r.right);
  for (int y = std::max(0, r.top); y < std::min(rows, r.bottom); ++y)
    if (rr > l) memset(layer + size_t(y) * pitch + l, 0, size_t(rr - l));
}

// Glyph edges reach one pixel outside the cells; without this margin a blend or fade of the
// rectangle would cut them off.
void Grow(Rect* r) {
  if (!GameSettings.FontEdge) return;
  r->left -= 1;
  r->top -= 1;
  r->right += 1;
  r->bottom += 1;
}

// An empty rectangle counts as nothing, not as a point at the origin. Joining {0,0,0,0} with
// {323,84,347,108} gives the second unchanged; a plain minimum would stretch it to 0,0.
void Unite(Rect* a, const Rect& b) {
  if (b.right <= b.left || b.bottom <= b.top) return;
  if (a->right <= a->left || a->bottom <= a->top) {
    *a = b;
    return;
  }
  a->left = std::min(a->left, b.left);
  a->top = std::min(a->top, b.top);
  a->right = std::max(a->right, b.right);
  a->bottom = std::max(a->bottom, b.bottom);
}

// The text slot blended over the composite through the layer, for one rectangle.
void BlendText(int composite, int text, u8* layer, size_t layerBytes, const Rect& r) {
  // A rectangle that starts left of or above the surface is moved to 0 and loses the same amount
  // in size: left -1 and right 23 become x 0 and width 23.
  BlitSize size{r.right - r.left, r.bottom - r.top};
  Point at{std::max(0, r.left), std::max(0, r.top)};
  size.width -= at.x - r.left;
  size.height -= at.y - r.top;
  if (size.width <= 0 || size.height <= 0) return;
  AlphaBlitBounded(&size, &at, composite, composite, text, &at, &at, 0, layer, layerBytes, kAlphaBlitMask);
}

// Copies the n bytes because DrawGlyphString takes a terminated string and a run usually ends in
// the middle of the text. The colours must already point at the run's first byte.
i32 DrawRun(int slot, int colour, int x, int y, int cw, int ch, const char* face, const char* text, int n,
            u8* layer, const u8* colours) {
  std::string run(text, size_t(n));
  return DrawGlyphString(slot, colour, x, y, cw, ch, face, run.c_str(), layer, colours);
}

// ADV: the x where display line `line` starts.
int AdvLineX(int line) {
  int width = 0;
  MeasureLineAttributes(MessageState.text, line, &width, nullptr, MessageState.layout);
  const u32 align = line < 3 ? MessageState.align[line] : 0;
  int x = align == 1 ? 635 - width / 2 : align == 2 ? 947 - width : kTextLeft;
  return std::max(x, kTextLeft);
}

int AdvLineTop(int line) {
  int top = kAdvFirstLineTop;
  for (int k = 0; k < line; ++k) {
    int h = 0;
    MeasureLineAttributes(MessageState.text, k, nullptr, &h, MessageState.layout);
    top += h + kLineGap;
  }
  return top;
}

// Pixels of line `line` before byte `pos`.
int AdvOffsetInLine(int line, int pos) {
  // Found anew from the layout each time, so a piece that starts in mid-line lands right after
  // what earlier frames drew. Breaks have size 0 and add no width.
  int w = 0;
  for (int i = 0; i < pos; ++i) {
    const u32 word = MessageState.layout[i];
    if (int(LayoutLine(word)) == line && LayoutSize(word) != 0) w += Advance(LayoutSize(word));
  }
  return w;
}

// With blend off the name goes only into the text slot and layer; that is for callers after which
// the whole window is blended, where a blend here would be a second one.
void DrawAdvName(bool blend) {
  const MessageStateBlock& ms = MessageState;
  if (!ms.hasName || !ms.name[0]) return;
  u8* layer = AdvLayer();  // flat text takes its outline from the layer being given
  const i32 h = DrawGlyphString(kSlotAdvText, int(ms.nameColour), 276, 48, 12, 24, TextFace(int(ms.specialFont)),
                                ms.name, layer, nullptr);
  if (!blend || !Smooth()) return;
  Rect r{276, 48, 276 + 12 * int(strnlen(ms.name, kMessageBytes)), 48 + std::max(h, 24)};
  Grow(&r);
  BlendText(kSlotAdvComposite, kSlotAdvText, AdvLayer(), kAdvLayerBytes, r);
}

// The bytes [from, to) of the ADV text, piece by piece: a piece is a run of
// one display line. fades: queue a fade-in for each piece.
void DrawAdvPieces(int from, int to, bool fades, bool flush) {
  MessageStateBlock& ms = MessageState;
  const char* t = ms.text;
  u8* layer = AdvLayer();  // flat text takes its outline from the layer being given
  const char* face = TextFace(int(ms.specialFont));
  // Each pass either steps over a break or draws one piece and moves on to its end, so pos always
  // advances.
  int pos = from;
  while (pos < to) {
    const u32 word = ms.layout[pos];
    if (LayoutSize(word) == 0) {  // a break: the next piece's line tells where it goes
      pos += (t[pos] == '\\' && pos + 1 < to) ? 2 : 1;
      continue;
    }
    const int line = int(LayoutLine(word));
    // A line number above the one reached means a new line has begun, so its byte count starts
    // again.
    if (u32(line) > ms.linesTyped) {
      ms.linesTyped = u32(line);
      ms.bytesInLine = 0;
    }
    int end = pos;
    while (end < to && LayoutSize(ms.layout[end]) != 0 && int(LayoutLine(ms.layout[end])) == line) ++end;
    const int lineTop = AdvLineTop(line);
    if (lineTop >= kWindowHeight) break;
    const int x = AdvLineX(line) + AdvOffsetInLine(line, pos);
    Rect drawn{0, 0, 0, 0};
    // Ruby whose base ends inside the piece.
    for (u32 k = 0; k < std::min<u32>(ms.RubyTable.count, kRubyEntries); ++k) {
      const RubyEntry& e = ms.RubyTable.entries[k];
      // Ruby is drawn in the piece that holds the last byte of its base, hence once, even when the
      // base is typed over several frames. A base at 4 with 4 bytes ends at 7: the piece [0,6)
      // skips it and [6,10) draws it.
      const int last = int(e.position + e.baseBytes) - 1;
      if (last < pos || last >= end || e.position >= u32(kMessageBytes)) continue;
      // The base may mix glyph sizes, so its width is summed in pixels, and DrawRubyText gets a
      // unit width of 1.
      int baseW = 0;
      for (u32 b = e.position; b < e.position + e.baseBytes && b < u32(kMessageBytes); ++b)
        baseW += Advance(LayoutSize(ms.layout[b]));
      const int bx = AdvLineX(line) + AdvOffsetInLine(line, int(e.position));
      Rect rr{};
      DrawRubyText(baseW, &rr, kSlotAdvText, ms.colourIndex[e.position], bx, lineTop - 8, int(e.rubyChars), 1,
                   e.ruby, layer, kWindowWidth);
      Unite(&drawn, rr);
    }
    // Sub-runs of one glyph size.
    int sx = x;
    // One string call takes a single cell size, so the piece is split wherever the size changes;
    // the vertical offset comes from the first byte of each sub-run.
    for (int s = pos; s < end;) {
      const u32 size = LayoutSize(ms.layout[s]);
      int e = s;
      while (e < end && LayoutSize(ms.layout[e]) == size) ++e;
      const int cw = Advance(size), ch = CellHeight(size);
      const int y = lineTop + int(LayoutYOffset(ms.layout[s]));
      // Keyword links are followed on the novel page and in the glossary; in
      // the window their text is shown like the rest, without a link.
      const i32 h = DrawRun(kSlotAdvText, int(ms.colourIndex[s]), sx, y, cw, ch, face, t + s, e - s, layer,
                            ms.colourIndex + s);
      Unite(&drawn, Rect{sx, y, sx + cw * (e - s), y + std::max(h, ch)});
      sx += cw * (e - s);
      s = e;
    }
    Grow(&drawn);
    if (Smooth()) BlendText(kSlotAdvComposite, kSlotAdvText, AdvLayer(), kAdvLayerBytes, drawn);
    if (fades)
      AddGlyphFade(&drawn, flush, 0, 0, ms.cursorFlag[pos], 0, 0, IndexColourBgr(ms.colourIndex[0]), 0);
    ms.bytesInLine += u32(end - pos);
    pos = end;
  }
}

// Gives the flush flag for the fades queued this frame: any one of the skip or show-at-once states
// is enough.
bool FlushFades() {
  const MessageStateBlock& ms = MessageState;
  return ms.allAtOnce || ms.skip || ms.readSkip || ms.revealAll || EffectsSkipped();
}

// Takes the screen picture beneath the window, then lays skin frame 0 over it at the user's
// opacity and frame 34, if loaded, at full strength. The composite is overwritten too, so text
// already shown must be blended back afterwards.
void BuildAdvBase() {
  i32 wx, wy;
  GetMessageWindowPos(&wx, &wy);
  CopyRect(kSlotAdvBase, kSlotScreenImage, Rect{wx, wy, wx + kWindowWidth, wy + kWindowHeight}, 0, 0);
  if (WindowSkin.frameCount >= 1)
    BlendMasked(kSlotAdvBase, 0, 0, kSlotSkinFrames.first, Rect{0, 0, kWindowWidth, kWindowHeight}, WindowSkin.masks[0],
                GetWindowOpacity());
  if (WindowSkin.frameCount >= 35) {
    const ZelFrameRecord& f = WindowSkin.frames[34];
    BlendMasked(kSlotAdvBase, f.x, f.y, kSlotSkinFrames.first + 34, Rect{0, 0, i32(f.width), i32(f.height)},
                WindowSkin.masks[34], 255);
  }
  MessageState.newPage = 0;
  CopyRect(kSlotAdvComposite, kSlotAdvBase, Rect{0, 0, kWindowWidth, kWindowHeight}, 0, 0);
}

// ---- novel page ----

int NovelLineX(int sizePercent, int lineBytes, int line) {
  // Works in bytes rather than measured pixels. If a line holds 52 cells of 12 pixels, a 20-byte
  // line starts at 323 + 312 - 120 = 515 when centred and at 323 + 32 * 12 = 707 when
  // right-aligned.
  const int cw = Advance(u32(sizePercent));
  const int cpl = GetCharsPerLine(sizePercent);
  const u32 align = line < 3 ? MessageState.align[line] : 0;
  int x = kTextLeft;
  if (align == 1) x = kTextLeft + cpl * cw / 2 - lineBytes * cw / 2;
  else if (align == 2) x = kTextLeft + (cpl - lineBytes) * cw;
  return std::max(x, kTextLeft);
}

Rect NovelPageEndRect;
// Handed to EndTypedNovelMessage as a callback, which runs after DrawNovelPieces has set the
// rectangle for the frame.
void QueueNovelPageEnd() { AddGlyphFade(&NovelPageEndRect, 0, 0, -1, 0, 0, 0, 0, 1); }

// Unlike the window, the page finds its line ends here, from the break marks and the characters
// per line, and not from the layout words. linesTyped and bytesInLine hold the pen position, so a
// call goes on where the last one stopped.
void DrawNovelPieces(int from, int to, bool fades, bool flush) {
  MessageStateBlock& ms = MessageState;
  NovelPageStateBlock& np = NovelPageState;
  const u32 size = ms.sizePercent ? ms.sizePercent : 100;
  const int cw = Advance(size), ch = CellHeight(size);
  const int cpl = GetCharsPerLine(int(size));
  u8* layer = NovelLayer();  // flat text takes its outline from the layer being given
  const char* t = ms.text;
  const int y0 = GetNextTextLineY();
  int pos = from;
  while (pos < to) {
    if (t[pos] == '\\' && t[pos + 1] == 'n') {
      ++ms.linesTyped;
      ms.bytesInLine = 0;
      pos += 2;
      continue;
    }
    // A message gets three lines and a page fifteen, unless the empty flag lifts the limit: with
    // 13 lines on the page, drawing stops once the message has used 2.
    if (!ms.empty && (ms.linesTyped >= 3 || np.pageLines + ms.linesTyped >= 15)) break;
    int room = cpl - int(ms.bytesInLine);
    if (room <= 0) {
      ++ms.linesTyped;
      ms.bytesInLine = 0;
      continue;
    }
    int end = pos;
    while (end < to && end - pos < room && !(t[end] == '\\' && t[end + 1] == 'n')) end += MessageCharLen(t + end);
    // The scan moves by whole characters and can overshoot by one byte. With room for 5 and
    // double-byte text, it reaches 6 and goes back to 4.
    if (end - pos > room) end -= 2;  // a double-byte character does not cross the line end
    // Nothing fits when one cell is left and the next character needs two. Moving to a new line
    // restores the room; without it the loop would repeat at the same pos.
    if (end <= pos) {
      ++ms.linesTyped;
      ms.bytesInLine = 0;
      continue;
    }
    const int line = int(ms.linesTyped);
    const int lineBytes = line < 3 ? int(ms.lineLens[line]) : 0;
    const int lx = NovelLineX(int(size), lineBytes, line);
    np.clickWaitX = u32(lx);
    const int x = lx + int(ms.bytesInLine) * cw;
    const int y = y0 + line * (ch + kLineGap);
    Rect drawn{x, y, x + (end - pos) * cw, y + ch};
    for (u32 k = 0; k < std::min<u32>(ms.RubyTable.count, kRubyEntries); ++k) {
      const RubyEntry& e = ms.RubyTable.entries[k];
      const int last = int(e.position + e.baseBytes) - 1;
      // Same rule as in the window: the piece with the base's last byte draws the ruby. If the
      // base began before this piece, the offset is negative and leads back to its start: position
      // 4 with pos 6 gives x - 24 at 12-pixel cells.
      if (last < pos || last >= end) continue;
      Rect rr{};
      DrawRubyText(int(e.baseBytes), &rr, kSlotNovelText, ms.colourIndex[e.position],
                   x + (int(e.position) - pos) * cw, y - 8, int(e.rubyChars), cw, e.ruby, layer, 1280);
      Unite(&drawn, rr);
    }
    // Text, link ids and colours are parallel arrays with one entry per byte, so all three are
    // moved on by pos. Links drawn here are appended to LinkRectList.
    DrawTextWithLinks(t + pos, ms.linkId + pos, kSlotNovelText, x, y, int(ms.textColour), cw, ch, layer,
                      ms.colourIndex + pos, 0, int(ms.specialFont));
    Grow(&drawn);
    if (Smooth()) BlendText(kSlotNovelComposite, kSlotNovelText, NovelLayer(), kNovelLayerBytes, drawn);
    if (fades)
      AddGlyphFade(&drawn, flush, 0, 0, ms.cursorFlag[pos], cw, ch, IndexColourBgr(ms.colourIndex[0]), 1);
    ms.bytesInLine += u32(end - pos);
    pos = end;
  }
  // The area a page end fades out.
  const int lines = int(ms.linesTyped) + (ms.endsWithBreak ? 0 : 1);
  // Starts one gap above the first line, which takes in the ruby 8 pixels over it. Two 24-pixel
  // lines from y 36 give a top of 27 and a bottom of 27 + 66 + 9 = 102, never past 720.
  NovelPageEndRect = Rect{kTextLeft, y0 - kLineGap, kTextLeft + cpl * cw,
                          std::min(720, y0 - kLineGap + lines * (ch + kLineGap) + kLineGap)};
}

// Sets the name in brackets on a line of its own, cut to 100 bytes. Counting that line in
// pageLines moves GetNextTextLineY down, so this must run before the message's text is drawn.
void DrawNovelName() {
  const MessageStateBlock& ms = MessageState;
  if (!ms.hasName || !ms.name[0]) return;
  static const std::string open = Utf8ToSjis("【"), close = Utf8ToSjis("】");
  std::string line = open + std::string(ms.name, strnlen(ms.name, kMessageBytes - 1)) + close;
  if (line.size() > 100) line.resize(100);
  const u32 size = ms.sizePercent ? ms.sizePercent : 100;
  const int cw = Advance(size), ch = CellHeight(size);
  const int y = GetNextTextLineY();
  u8* layer = NovelLayer();  // flat text takes its outline from the layer being given
  DrawGlyphString(kSlotNovelText, int(ms.nameColour), kTextLeft, y, cw, ch, TextFace(int(ms.specialFont)),
                  line.c_str(), layer, nullptr);
  if (Smooth()) {
    Rect r{kTextLeft, y, kTextLeft + cw * int(line.size()), y + ch};
    Grow(&r);
    BlendText(kSlotNovelComposite, kSlotNovelText, NovelLayer(), kNovelLayerBytes, r);
  }
  ++NovelPageState.pageLines;
}

// Colour 0 is what FillSlotColor leaves in an emptied text slot, so keying it out copies just the
// glyphs.
void KeyTextOnto(int composite, int text, int w, int h) {
  HostSurface* s = GetSlotSurface(text);
  if (!s) return;
  s->colorKey = 0;
  BlitSize size{w, h};
  Point at{0, 0};
  AlphaBlit(&size, &at, composite, composite, text, &at, &at, 255, nullptr, kAlphaBlitColorKey);
}

// Hiding by the user stops drawing even when a redraw is asked for, and so does an open choice
// menu over an active message. Otherwise a redraw lets an inactive message be drawn.
bool StopDrawing(int redraw) {
  const MessageStateBlock& ms = MessageState;
  if (ChoiceMenu.open && ms.active) return true;
  if (!ms.active && !redraw) return true;
  return ms.hiddenByUser != 0;
}

}  // namespace

// Made on first use and again if the buffer is too small. Callers ask for the pointer each time
// they draw instead of keeping it.
u8* AdvLayer() {
  if (!AdvTextLayer.data || AdvTextLayer.bytes < size_t(kAdvLayerBytes)) AllocAlignedBuffer(&AdvTextLayer, kAdvLayerBytes, true);
  return AdvTextLayer.data;
}

u8* NovelLayer() {
  if (!NovelTextLayer.data || NovelTextLayer.bytes < size_t(kNovelLayerBytes))
    AllocAlignedBuffer(&NovelTextLayer, kNovelLayerBytes, true);
  return NovelTextLayer.data;
}

// The drawing functions call this first and give up on 0. Slots that already have the right size
// are kept with their contents, so repeated calls do not wipe the text; one of another size is
// released and made anew.
int CreateMessageSurfaces() {
  if (!AdvLayer() || !NovelLayer()) return 0;
  const struct { int slot, w, h; } need[] = {{kSlotAdvComposite, 1280, 224}, {kSlotAdvText, 1280, 224},
                                              {kSlotAdvBase, 1280, 224},      {kSlotNovelComposite, 1280, 720},
                                              {kSlotNovelText, 1280, 720},    {kSlotNovelBase, 1280, 720}};
  for (const auto& n : need) {
    int w = 0, h = 0;
    if (GetSlotSize(n.slot, &w, &h) && w == n.w && h == n.h) continue;
    ReleaseSlot(n.slot);
    if (!CreateSlotSurface(n.slot, n.w, n.h)) return 0;
  }
  return 1;
}

// Leaves PageLinkRects alone, so RedrawNovelPage can bring the page's links back.
void ClearLinkRects() { LinkRectList.clear(); }

void ClearPageLinkRects() {
  PageLinkRects.clear();
  LinkRectList.clear();
  MessageLinksFrom = 0;
}

// Left and top edges belong to a link, right and bottom do not, so neighbouring links never share
// a pixel. Id 0 is a hit like the others; callers must test for >= 0.
i32 LinkHitTest(i32 x, i32 y) {
  for (const LinkRect& l : LinkRectList)
    if (x >= l.rect.left && x < l.rect.right && y >= l.rect.top && y < l.rect.bottom) return i32(l.keywordId);
  return -1;
}


void OnMouseMoveLinks(i32 x, i32 y) {
  const bool screenOpen = SystemUiFlags.SaveScreenOpen || SystemUiFlags.LoadScreenOpen || YesNoOpen ||
                          SystemUiFlags.ShortcutOpen || ConfigOpen;
  const bool clickable = LinkHitTest(x, y) >= 0 && !MessageState.hiddenByUser && !MessageWindowState.animating &&
                         !screenOpen && !TransitionRunning();
  SetCursorKind(clickable ? 1 : 0);
}

// Ruby cells are 4 by 8 pixels per byte. Ruby at least as wide as its base is centred as one run:
// 16 bytes (64 pixels) over a 48-pixel base at 323 start at 323 + 24 - 32 = 315. Narrower ruby is
// spread out character by character. The result is the area drawn, empty if nothing was.
Rect* DrawRubyText(int baseUnits, Rect* out, int slot, int colour, int x, int y, int rubyChars, int unitWidth,
                   const char* ruby, u8* layer, int maxX) {
  *out = Rect{0, 0, 0, 0};
  if (!ruby || !ruby[0]) return out;
  const int b = baseUnits * unitWidth;
  const int bytes = int(strnlen(ruby, kRubyBytes - 1));
  const int r = bytes * 4;
  const int top = std::max(y, 0);
  const char* face = RubyFace();
  if (r >= b) {
    int rx = std::max(0, x + b / 2 - r / 2);
    // Ruby that would pass the right edge is moved left to end there; if it is wider than the
    // whole surface, it is not drawn.
    if (rx + r > maxX) rx = maxX - r;
    if (rx < 0) return out;
    DrawRun(slot, colour, rx, top, 4, 8, face, ruby, bytes, layer, nullptr);
    *out = Rect{rx, top, rx + r, top + 8};
    return out;
  }
  // Equal gaps go before, between and after the characters. Three double-byte characters (24
  // pixels) over a 96-pixel base give 72 / 4 = 18, so they start at x + 18, x + 44 and x + 70.
  const int gap = (b - r) / (std::max(rubyChars, 1) + 1);
  int before = 0, i = 0;
  for (int p = 0; p < bytes; ++i) {
    // At least one byte is consumed per pass, so the loop ends whatever length is reported.
    const int n = std::max(1, MessageCharLen(ruby + p));
    const int cx = x + (i + 1) * gap + before;
    DrawRun(slot, colour, cx, top, 4, 8, face, ruby + p, n, layer, nullptr);
    before += n * 4;
    p += n;
  }
  // From the first character to the end of the last: i gaps lie before it.
  *out = Rect{x + gap, top, x + i * gap + before, top + 8};
  return out;
}

// Cuts the text into runs of equal link id, draws each with its own colours and returns the
// greatest height. Without a link array the whole text is one plain run.
i32 DrawTextWithLinks(const char* text, const u16* links, int slot, int x, int y, int colour, int cellWidth,
                      int cellHeight, u8* layer, const u8* colours, int rectXOffset, int specialFont) {
  const int len = int(strnlen(text, kMessageBytes - 1));
  const char* face = TextFace(specialFont);
  i32 height = 0;
  for (int s = 0; s < len;) {
    const u16 id = links ? links[s] : kNoLink;
    int e = s;
    while (e < len && (links ? links[e] : kNoLink) == id) ++e;
    const int rx = x + s * cellWidth;
    if (id == kNoLink) {
      height = std::max(height, DrawRun(slot, colour, rx, y, cellWidth, cellHeight, face, text + s, e - s, layer,
                                        colours ? colours + s : nullptr));
    } else {
      // Links ignore the per-byte colours: 15 when the keyword's flag is 2, otherwise 7. The range
      // test comes first because the id indexes the flag table.
      const int c = id < kKeywordCount && KeywordReadFlags[id] == 2 ? 15 : 7;
      height = std::max(height, DrawRun(slot, c, rx, y, cellWidth, cellHeight, face, text + s, e - s, layer, nullptr));
      // The underline is a string of underscores, one per byte, drawn over the same cells.
      // rectXOffset then shifts only the area for the mouse, not the glyphs.
      const std::string line(size_t(e - s), '_');
      DrawRun(slot, c, rx, y, cellWidth, cellHeight, face, line.c_str(), e - s, layer, nullptr);
      LinkRectList.push_back(LinkRect{id, Rect{rx + rectXOffset, y, rx + rectXOffset + (e - s) * cellWidth,
                                               y + cellHeight}});
    }
    s = e;
  }
  return height;
}

i32 GetNextTextLineY() { return kNovelTop + i32(NovelPageState.pageLines) * kNovelLinePitch; }

// While a window transition runs, it alone is drawn and no text is typed. After that the order
// matters: base, new text, whole blend, fades, copy to the screen, bar buttons.
void DrawMessageWindow(int steps, int redraw, u32 dtMs) {
  MessageStateBlock& ms = MessageState;
  MessageWindowStateBlock& w = MessageWindowState;
  if (!CreateMessageSurfaces()) return;
  if (w.animating) {
    DrawMessageWindowTransition(steps);
    if (!w.animating) NovelPageState.modeSwitchFading = 0;
    return;
  }
  if (w.hideFinished) {
    ClearFaceWindowShown();
    w.hideFinished = 0;
  }
  if (StopDrawing(redraw) || !w.visible) return;
  const u32 now = HostTimeMs();
  // Holds until a byte is shown or the message is marked typed; the set-up below runs for as long
  // as it does.
  const bool fresh = ms.charsShown == 0 && !ms.typed;
  if (fresh) {
    AdvTypeAccumulator = 0;
    ClearGlyphFades();
  }
  // The composite starts again from the bare base, so text the window
  // already shows (a stage composed anew beneath it, a screen or question
  // closed over it) is blended back whole, as a novel page's is.
  if (ms.newPage && !fresh && Smooth()) MessageRedrawPending = 1;
  if (ms.newPage || fresh || MessageRedrawPending) BuildAdvBase();
  if (fresh) {
    ms.linesTyped = ms.bytesInLine = 0;
    FillSlotColor(kSlotAdvText, 0);
    memset(AdvLayer(), 0, kAdvLayerBytes);
    DrawAdvName(!MessageRedrawPending);
  }
  // Both values are read before TypeAdvFrame: the range drawn starts at the old count, and
  // EndTypedAdvMessage needs to know whether the message was already complete.
  const int wasTyped = int(ms.typed);
  const int from = int(ms.charsShown);
  TypeAdvFrame(steps, dtMs, now);
  DrawAdvPieces(from, int(ms.charsShown), true, FlushFades());
  if (!Smooth()) {
    KeyTextOnto(kSlotAdvComposite, kSlotAdvText, kWindowWidth, kWindowHeight);
  } else if (MessageRedrawPending) {
    BlendText(kSlotAdvComposite, kSlotAdvText, AdvLayer(), kAdvLayerBytes, Rect{0, 0, kWindowWidth, kWindowHeight});
    MessageRedrawPending = 0;
  }
  DrawGlyphFades(kSlotAdvComposite, kSlotAdvBase, kSlotAdvText, AdvLayer());
  EndTypedAdvMessage(dtMs, wasTyped, now);
  i32 wx, wy;
  GetMessageWindowPos(&wx, &wy);
  PutSlotLayer(kSlotScreenImage, kSlotAdvComposite, Rect{0, 0, kWindowWidth, kWindowHeight}, wx, wy);
  UpdateBarButtons(wx, wy);
  // Fades move on after they are drawn, so a piece queued in this frame is first shown at its
  // starting state.
  AdvanceGlyphFades(steps, dtMs);
  AdvanceBarButtonCounters(u32(std::max(steps, 0)) * 15);
}

// Follows the same course as DrawMessageWindow, but text slot, layer and composite are shared by
// all messages of a page, so a new message adds to them instead of starting empty.
void DrawNovelMessage(int steps, int redraw, u32 dtMs) {
  MessageStateBlock& ms = MessageState;
  NovelPageStateBlock& np = NovelPageState;
  MessageWindowStateBlock& w = MessageWindowState;
  if (!CreateMessageSurfaces()) return;
  if (w.animating) {
    if (np.modeSwitchFading) DrawMessageWindowTransition(steps);
    else StepWindowFade(steps);
    if (!w.animating) np.modeSwitchFading = 0;
    return;
  }
  if (w.hideFinished) {
    ClearFaceWindowShown();
    w.hideFinished = 0;
  }
  if (StopDrawing(redraw)) return;
  const u32 now = HostTimeMs();
  const bool fresh = ms.charsShown == 0 && !ms.typed;
  if (fresh) {
    NovelTypeAccumulator = 0;
    // When the page end clears the page, fades still queued are left to run on into the new
    // message.
    if (!ms.pageEndClearsPage) ClearGlyphFades();
    MessageLinksFrom = PageLinkRects.size();
  }
  // The base is taken again from the screen. If the page already holds messages, the pending flag
  // has their text blended back from the slot and layer.
  if (ms.newPage) {
    CopyRect(kSlotNovelBase, kSlotScreenImage, Rect{0, 0, 1280, 720}, 0, 0);
    if (np.novelWindowStyle == 1)
      BlendMasked(kSlotNovelBase, 0, 0, kSlotNovelWindow, Rect{0, 0, 1280, 720}, NovelMask, 255);
    ms.newPage = 0;
    if (np.pageMsgs > 0) MessageRedrawPending = 1;
  }
  if (fresh) {
    ms.linesTyped = ms.bytesInLine = 0;
    // Only a page's first message empties the text surfaces. The test must come before
    // DrawNovelName, which raises pageLines.
    if (np.pageLines == 0) {
      FillSlotColor(kSlotNovelText, 0);
      memset(NovelLayer(), 0, kNovelLayerBytes);
      CopyRect(kSlotNovelComposite, kSlotNovelBase, Rect{0, 0, 1280, 720}, 0, 0);
    }
    DrawNovelName();
  }
  const int wasTyped = int(ms.typed);
  const int from = int(ms.charsShown);
  TypeNovelFrame(steps, dtMs, now);
  // Whatever DrawNovelPieces adds past this index belongs to the new text, and just that part is
  // copied to the page's record.
  const size_t linksBefore = LinkRectList.size();
  DrawNovelPieces(from, int(ms.charsShown), true, FlushFades());
  PageLinkRects.insert(PageLinkRects.end(), LinkRectList.begin() + std::ptrdiff_t(linksBefore), LinkRectList.end());
  if (ms.typed) EndTypedNovelMessage(wasTyped, now, QueueNovelPageEnd);
  if (!Smooth()) {
    KeyTextOnto(kSlotNovelBase, kSlotNovelText, 1280, 720);
  } else if (MessageRedrawPending) {
    BlendText(kSlotNovelComposite, kSlotNovelText, NovelLayer(), kNovelLayerBytes, Rect{0, 0, 1280, 720});
    MessageRedrawPending = 0;
  }
  // A page end with nothing left to fade (at text speed 4 nothing is queued
  // at all) is over now; waiting for a fade would hold the story for ever.
  const bool pageEndOver = ms.pageEndQueued && !IsGlyphFadePending();
  // DrawGlyphFades stands on the left so that it runs even when the page end is already over.
  if (DrawGlyphFades(kSlotNovelComposite, kSlotNovelBase, kSlotNovelText, NovelLayer()) || pageEndOver) {
    ms.pageEndQueued = ms.revealAll = ms.active = 0;
    const Rect area = ms.pageEndClearsPage ? Rect{kTextLeft, kNovelTop, 1280, 720} : NovelPageEndRect;
    // The faded area gets its bare background back, and the layer is cleared with it because a
    // later whole-page blend reads that layer.
    CopyRect(kSlotNovelComposite, kSlotNovelBase, area, area.left, area.top);
    ClearLayer(NovelLayer(), 1280, area, 720);
  }
  PutSlotLayer(kSlotScreenImage, kSlotNovelComposite, Rect{0, 0, 1280, 720}, 0, 0);
  i32 wx, wy;
  GetMessageWindowPos(&wx, &wy);
  UpdateBarButtons(wx, wy);
  AdvanceGlyphFades(steps, dtMs);
  AdvanceBarButtonCounters(u32(std::max(steps, 0)) * 15);
}

// Prepares a full redraw that the next frame completes by its whole blend. On the novel page
// newPage also renews the base; in the window the shown bytes are drawn again from 0 without
// fades. keepLayer leaves the text already drawn as it is.
void RenderMessageText(int keepLayer) {
  MessageStateBlock& ms = MessageState;
  if (!ms.active) return;
  MessageRedrawPending = 1;
  if (NovelPageState.novelMode) {
    if (!keepLayer) RedrawNovelPage();
    ms.newPage = 1;
    return;
  }
  if (keepLayer || !CreateMessageSurfaces()) return;
  FillSlotColor(kSlotAdvText, 0);
  memset(AdvLayer(), 0, kAdvLayerBytes);
  ClearLinkRects();
  DrawAdvName(false);
  ms.linesTyped = ms.bytesInLine = 0;
  DrawAdvPieces(0, int(ms.charsShown), false, false);
}

void DrawAdvMessageFromBacklog(const BacklogEntry& e) {
  if (!CreateMessageSurfaces()) return;
  MessageStateBlock& ms = MessageState;
  // The entry stands in for the current message while it is drawn.
  static MessageStateBlock kept;
  // The whole state is saved because the drawing helpers read MessageState directly. The copy is
  // static, so this function must not be entered again before it returns.
  kept = ms;
  ms.hasName = e.hasName;
  ms.nameColour = e.nameColour;
  ms.textColour = e.textColour;
  ms.specialFont = e.specialFont;
  ms.sizePercent = e.sizePercent;
  memset(ms.name, 0, sizeof ms.name);
  memcpy(ms.name, e.name, strnlen(e.name, sizeof e.name - 1));
  memset(ms.text, 0, sizeof ms.text);
  const size_t n = strnlen(e.text, sizeof e.text - 1);
  memcpy(ms.text, e.text, n);
  // Fills the full array with the entry's colour first, so bytes beyond the entry's own colour
  // list still have one.
  memset(ms.colourIndex, int(e.textColour), sizeof ms.colourIndex);
  memcpy(ms.colourIndex, e.colourIndex, sizeof e.colourIndex);
  memset(ms.layout, 0, sizeof ms.layout);
  memcpy(ms.layout, e.layout, sizeof e.layout);
  ms.RubyTable = e.RubyTable;
  memcpy(ms.align, e.align, sizeof ms.align);
  ms.linesTyped = ms.bytesInLine = 0;
  BuildAdvBase();
  FillSlotColor(kSlotAdvText, 0);
  memset(AdvLayer(), 0, kAdvLayerBytes);
  DrawAdvName(true);
  // Stops at the entry's layout words even if its text is longer, since bytes without a layout
  // word have no place on a line.
  DrawAdvPieces(0, int(std::min<size_t>(n, sizeof e.layout / sizeof e.layout[0])), false, false);
  if (!Smooth()) KeyTextOnto(kSlotAdvComposite, kSlotAdvText, kWindowWidth, kWindowHeight);
  // Also restores newPage, which BuildAdvBase cleared, and the line position, so the current
  // message goes on as before. The picture stays in the composite for the caller.
  ms = kept;
}

// Fills only the text slot and layer; the composite follows with the whole blend in
// DrawNovelMessage.
void RedrawNovelPage() {
  MessageStateBlock& ms = MessageState;
  if (!CreateMessageSurfaces()) return;
  FillSlotColor(kSlotNovelText, 0);
  memset(NovelLayer(), 0, kNovelLayerBytes);
  // Every link the page showed works again, whatever screen showed its own
  // links in between.
  LinkRectList = PageLinkRects;
  // Earlier messages of the page come back with the backlog; the current
  // message's revealed part is drawn again here, its links with it.
  if (!ms.typed || (ms.mode == 3 && !ms.empty)) {
    // The pen position is set aside and put back, so typing resumes where it was however far the
    // redraw got.
    const u32 lines = ms.linesTyped, inLine = ms.bytesInLine;
    ms.linesTyped = ms.bytesInLine = 0;
    // Drops the current message's links because drawing appends them again. With 5 links and
    // MessageLinksFrom at 3, the first 3 stay and the other 2 are recorded anew, not twice.
    LinkRectList.resize(std::min(MessageLinksFrom, LinkRectList.size()));
    DrawNovelPieces(0, int(ms.charsShown), false, false);
    PageLinkRects = LinkRectList;
    ms.linesTyped = lines;
    ms.bytesInLine = inLine;
  }
}
