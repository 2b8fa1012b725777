/*
 * Shows past messages, or a list supplied by the scripts, as a page of lines with scroll buttons,
 * a thumb, voice replay and dictionary links. Opening loads the pictures, builds S.lines and sets
 * the scroll position; input then changes S.scroll or S.focusItem and raises redraw flags, and
 * DrawBacklogScreen composes the page. The text layer is costly and is rebuilt only on a full
 * redraw, which a scroll change requests. One numbering of items serves hit map, focus and clicks:
 * 0 for none, then the buttons, then the visible lines from kBacklogFirstLine.
 */
#include "screens/backlog_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "message/backlog.h"
#include "message/message_draw.h"
#include "message/voices.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/sjis.h"
#include "platform/input/cursor.h"
#include "platform/input/input_devices.h"
#include "screens/input_routing.h"
#include "screens/keyword_window.h"
#include "screens/screen_framework.h"
#include "platform/graphics/system_pictures.h"
#include "screens/system_sound.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "state/shell_state.h"
#include "state/user_settings.h"

BacklogScreenStateBlock BacklogScreenState;

namespace {

BacklogScreenStateBlock& S = BacklogScreenState;

constexpr i32 kLayerX = 159;  // the text layer's place on the screen (y 0)
constexpr i32 kTextX = 164, kLineTop = 87, kRubyTop = 79, kLinePitch = 33, kCellW = 12, kCellH = 24;
constexpr i32 kTrackY = 154, kTravel = 377;  // the thumb's travel on the scroll bar
constexpr i32 kBarX = 320, kBarTop = 83;    // the replay highlight
constexpr int kFrameTrack = 15, kFrameThumb = 16, kFramePart = 17, kFramesNeeded = 18;
constexpr int kDisabledFirst = 11;
// The "NmBase" sheet: highlight bars for one, two and three lines, then the thumb.
constexpr i32 kSheetW = 635, kSheetThumbY = 204;
struct SheetBar {
  i32 y, h;
};
// Indexed by the number of lines covered; element 0 only fills the place. The one-line bar ends at
// 166 + 38 = 204, where the thumb begins on the sheet.
constexpr SheetBar kBars[4] = {{166, 38}, {166, 38}, {98, 65}, {0, 98}};
constexpr size_t kLayerBytes = size_t(kBacklogTextLayerW) * kBacklogTextLayerH;
constexpr int kPadEntryLineUp = 10, kPadEntryLineDown = 11;  // KeyHoldTable entries of controller bits 12, 13

// The open state is kept in two places, and both have to change together.
void SetOpen(u32 open) {
  BacklogScreenOpen = open;
  Backlog.screenOpen = open;
}

i32 LineCount() { return i32(S.lines.size()); }
// The highest first line that still fills the page: 40 lines with 17 visible give 23. A list that
// fits gives 0.
i32 MaxScroll() { return std::max(0, LineCount() - kBacklogVisibleLines); }

const ZelFrameRecord* Frame(int k) { return k >= 0 && u32(k) < MenuFrames.count ? &MenuFrames.records[k] : nullptr; }

// Only ever called with more than 17 lines, so the divisor is never 0.
i32 ThumbY() {
  // Multiplying in 64 bits before dividing keeps the fraction: scroll 10 of 23 gives 154 + 3770 /
  // 23 = 317. The ends are 154 and 531.
  const i32 max = MaxScroll();
  return max > 0 ? kTrackY + i32(i64(kTravel) * S.scroll / max) : kTrackY;
}

// Without full, the existing text layer is used again, which is enough for a change of focus.
void Redraw(bool full) {
  SystemUiFlags.MenuRedraw = 1;
  if (full) SystemUiFlags.MenuFullRedraw = 1;
}

bool ButtonEnabled(i32 b) {
  if (b == kBacklogLineUp || b == kBacklogPageUp) return S.scroll > 0;
  if (b == kBacklogPageDown || b == kBacklogLineDown) return CanScrollBacklog() != 0;
  return b == kBacklogClose;
}

// k counts from the top of the page. Null past the end of the list lets callers walk the whole
// page even when the list is short.
const BacklogLine* VisibleLine(int k) {
  const i64 index = i64(S.scroll) + k;
  if (k < 0 || k >= kBacklogVisibleLines || index < 0 || index >= LineCount()) return nullptr;
  return &S.lines[size_t(index)];
}

// The entry of a line of a voiced message; null for anything else.
const BacklogEntry* VoicedEntry(const BacklogLine* l) {
  if (!l || l->entry < 0 || l->entry >= kBacklogEntries) return nullptr;
  const BacklogEntry& e = Backlog.entries[l->entry];
  return !e.isChoice && e.voice1.has ? &e : nullptr;
}

// Which voice a line replays: the last extra voice record whose text the
// line has reached, else (-1) the message's own.
i32 VoiceOf(const BacklogEntry& e, i32 lineNo) {
  i32 v = -1;
  for (u32 k = 0; k < std::min<u32>(e.extraVoiceCount, kBacklogExtraVoices); ++k)
    if (i64(e.extraVoice[k].startLine) <= lineNo) v = i32(k);
  return v;
}

bool SameVoice(const BacklogLine* a, const BacklogLine* b) {
  const BacklogEntry* ea = VoicedEntry(a);
  // ea is tested first because a may be null; VoicedEntry(b) guards b in the same way.
  return ea && VoicedEntry(b) && a->entry == b->entry && VoiceOf(*ea, a->lineNo) == VoiceOf(*ea, b->lineNo);
}

void CopyFrame(int dst, int k) {
  const ZelFrameRecord* rec = Frame(k);
  if (!rec) return;
  const Rect src{0, 0, i32(rec->width), i32(rec->height)};
  const Rect at{rec->x, rec->y, rec->x + i32(rec->width), rec->y + i32(rec->height)};
  // The second record only marks the end of the list for RunBlitList.
  const BlitCommand list[2] = {{dst, kSlotScreenBase + k, &src, &at, rec->greenKey ? 1u : 0u},
                               {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(list);
}

// A rectangle of the "NmBase" sheet blended through the sheet's mask.
void BlendSheet(int dst, i32 sheetY, i32 w, i32 h, i32 x, i32 y) {
  const MaskBuffer& m = S.sheetMask;
  if (!m.plane) return;
  const BlitSize size{w, h};
  // One offset serves sheet and mask alike, because LoadPictures accepts them only at the same
  // size.
  const Point over{0, sheetY};
  const Point at{x, y};
  AlphaBlitBounded(&size, &over, dst, dst, kSlotBacklogNameBase, &at, &at, 255, m.plane,
                   size_t(m.width) * m.height, kAlphaBlitMask);
}

int ButtonFrame(i32 b) {
  // Frames 11-14: the four scroll buttons disabled, in button order.
  if (!ButtonEnabled(b)) return kDisabledFirst + b - 1;
  // The focused picture lies five frames further on: button 2 is frame 2, focused it is frame 7,
  // and disabled it is frame 12.
  return S.focusItem == b ? b + 5 : b;
}

// A header keeps its brackets reversed as its sign; it shows as "【name】".
bool HeaderName(const BacklogLine& l, std::string* name) {
  static const std::string kSign = Utf8ToSjis("】"), kEnd = Utf8ToSjis("【");
  const std::string t(l.text);
  // Message text carries its entry's index, so a message that happens to begin with the sign is
  // not taken for a header. Lines of the script list have entry -1 and do pass this test.
  if (l.entry >= 0 || t.compare(0, kSign.size(), kSign) != 0) return false;
  std::string inner = t.substr(kSign.size());
  if (inner.size() >= kEnd.size() && inner.compare(inner.size() - kEnd.size(), kEnd.size(), kEnd) == 0)
    inner.resize(inner.size() - kEnd.size());
  *name = inner;
  return true;
}

void BuildTextLayer() {
  // The old rectangles describe lines at their former places; kept, they would let LinkHitTest
  // answer for text that has scrolled away.
  ClearLinkRects();
  // Coverage and colour describe the same text, so both are cleared before drawing; otherwise the
  // previous page would show through.
  memset(S.coverage.data, 0, kLayerBytes);
  FillSlotColor(kSlotBacklogText, 0);
  static const std::string kOpen = Utf8ToSjis("【"), kClose = Utf8ToSjis("】");
  for (int k = 0; k < kBacklogVisibleLines; ++k) {
    const BacklogLine* l = VisibleLine(k);
    if (!l) continue;
    if (l->entry >= 0 && l->entry < kBacklogEntries && !Backlog.entries[l->entry].isChoice) {
      const RubyTableBlock& rt = Backlog.entries[l->entry].RubyTable;
      for (u32 r = 0; r < std::min<u32>(rt.count, kRubyEntries); ++r) {
        const RubyEntry& e = rt.entries[r];
        // A ruby belongs to the line that holds the last byte of its base text, so a base split by
        // a line break gets its ruby once, on the later line.
        const i64 last = i64(e.position) + e.baseBytes - 1;
        if (last < l->first || last >= l->end) continue;
        Rect drawn{};
        // Positions are byte offsets into the entry's text and each byte is one 12-pixel cell:
        // position 60 on a line that starts at byte 52 is column 8, at x = 164 + 96 = 260.
        DrawRubyText(int(e.baseBytes), &drawn, kSlotBacklogText, l->colour,
                     kTextX + kCellW * (i32(e.position) - l->first), kRubyTop + kLinePitch * k, int(e.rubyChars),
                     kCellW, e.ruby, S.coverage.data, i32(kBacklogTextLayerW));
      }
    }
    if (!l->text[0]) continue;
    const i32 y = kLineTop + kLinePitch * k;
    std::string name;
    if (HeaderName(*l, &name)) {
      // A message without a speaker has no header to show.
      if (name.empty()) continue;
      const std::string shown = kOpen + name + kClose;
      DrawTextWithLinks(shown.c_str(), nullptr, kSlotBacklogText, kTextX, y, l->colour, kCellW, kCellH, S.coverage.data,
                        nullptr, kLayerX, l->font);
    } else {
      DrawTextWithLinks(l->text, l->links, kSlotBacklogText, kTextX, y, l->colour, kCellW, kCellH, S.coverage.data,
                        nullptr, kLayerX, l->font);
    }
  }
}

void DrawReplayHighlight(int dst) {
  if (S.focusItem < kBacklogFirstLine || S.focusItem >= kBacklogFirstLine + kBacklogVisibleLines) return;
  const int k = S.focusItem - kBacklogFirstLine;
  const BacklogLine* hovered = VisibleLine(k);
  if (!VoicedEntry(hovered)) return;
  int first = k, last = k;
  while (first > 0 && SameVoice(VisibleLine(first - 1), hovered)) --first;
  while (last + 1 < kBacklogVisibleLines && SameVoice(VisibleLine(last + 1), hovered)) ++last;
  const int n = last - first + 1;
  // A run of more than three lines has no bar of its own and takes the one-line bar at its first
  // line.
  const SheetBar bar = kBars[n <= 3 ? n : 1];
  BlendSheet(dst, bar.y, kSheetW, bar.h, kBarX, kBarTop + kLinePitch * first);
}

void BlendTextLayer(int dst) {
  const BlitSize size{i32(kBacklogTextLayerW), i32(kBacklogTextLayerH)};
  const Point over{0, 0};
  const Point at{kLayerX, 0};
  if (SmoothTextEnabled) {
    AlphaBlitBounded(&size, &over, dst, dst, kSlotBacklogText, &at, &at, 0, S.coverage.data, kLayerBytes, kAlphaBlitMask);
    return;
  }
  // Colour 0 is what BuildTextLayer fills the layer with, so keying it out leaves just the glyphs.
  if (HostSurface* s = GetSlotSurface(kSlotBacklogText)) s->colorKey = 0;
  AlphaBlit(&size, &over, dst, dst, kSlotBacklogText, &at, &at, 255, nullptr, kAlphaBlitColorKey);
}

bool Fail(const char* what) {
  fprintf(stderr, "keltivane: the backlog screen cannot open: %s\n", what);
  return false;
}

// Stops at the first failure and leaves what is already loaded; OpenBacklogScreen frees it.
bool LoadPictures() {
  if (!LoadMenuPicture("blog.zel") || MenuFrames.count < u32(kFramesNeeded))
    return Fail("blog.zel is missing or has too few frames");
  if (!LoadMenuFrames("blog.msk", 0, BacklogBaseAlpha())) return Fail("blog.msk");
  MaskBuffer& h = S.hitMap;
  if (!LoadMaskBuffer(ResolveImageArchive("blogip.msk"), "blogip.msk", 1, &h.raw, &h.plane, &h.width, &h.height))
    return Fail("blogip.msk");
  if (!CreateSlotSurface(kSlotBacklogText, i32(kBacklogTextLayerW), i32(kBacklogTextLayerH)))
    return Fail("no text layer");
  if (!AllocAlignedBuffer(&S.coverage, kLayerBytes, true)) return Fail("out of memory");
  // The sheet is 635 pixels wide: an odd width, which this loader takes.
  ZelFrameRecord sheet{};
  u32 bits = 0;
  if (!LoadImageToSlotWithRect("NmBase.zel", kSlotBacklogNameBase, 1, &sheet, &bits, ResolveImageArchive("NmBase.zel")))
    return Fail("NmBase.zel");
  MaskBuffer& m = S.sheetMask;
  if (!LoadMaskBuffer(ResolveImageArchive("NmBase.msk"), "NmBase.msk", 1, &m.raw, &m.plane, &m.width, &m.height))
    return Fail("NmBase.msk");
  // The bars and the thumb are cut out of the sheet at fixed places: the
  // sheet and its mask must hold them.
  int w = 0, hh = 0;
  GetSlotSize(kSlotBacklogNameBase, &w, &hh);
  // The frame count was checked against kFramesNeeded above, so this record exists.
  const ZelFrameRecord& thumb = MenuFrames.records[kFrameThumb];
  if (u32(w) != m.width || u32(hh) != m.height || m.width < u32(kSheetW) || m.width < thumb.width ||
      m.height < u32(kSheetThumbY) + thumb.height)
    return Fail("NmBase is not the size of its mask, or too small for its bars and thumb");
  return true;
}

// Moves the focus to the next voice on the page without scrolling. Lines that replay the focused
// voice are passed over, so one press leaves a message of several lines. If the page has no other
// voice, the focus stays.
void MoveReplayFocus() {
  const bool onLine = S.focusItem >= kBacklogFirstLine && S.focusItem < kBacklogFirstLine + kBacklogVisibleLines;
  const int from = onLine ? S.focusItem - kBacklogFirstLine : 0;
  const BacklogLine* focused = onLine ? VisibleLine(from) : nullptr;
  for (int i = 0; i < kBacklogVisibleLines; ++i) {
    const int k = (from + i) % kBacklogVisibleLines;
    const BacklogLine* l = VisibleLine(k);
    if (!VoicedEntry(l) || (focused && SameVoice(l, focused))) continue;
    S.focusItem = kBacklogFirstLine + k;
    SystemUiFlags.MenuRedraw = 1;
    return;
  }
}

void ScrollTo(i32 scroll) {
  // Callers may overshoot, as a page step does: 5 - 17 = -12 becomes 0. An unchanged position asks
  // for no redraw.
  scroll = std::clamp(scroll, 0, MaxScroll());
  if (scroll == S.scroll) return;
  S.scroll = scroll;
  Redraw(true);
}

// Leaves the screen for the dictionary: no return to the game, the pause
// goes on with the dictionary.
void LeaveForDictionary(i32 keyword) {
  FreeBacklogScreen();
  SetOpen(0);
  BacklogScriptMode = 0;
  if (S.voiceReplayed) FadeOutVoiceBank(-1);
  S.voiceReplayed = 0;
  OpenKeywordDictionary(keyword, 0);
}

}  // namespace

// Gives back pictures, masks and lines but leaves the open flags, focus and scroll position to the
// caller. It also runs before each load, so it has to work when nothing is loaded.
void FreeBacklogScreen() {
  for (int s = kSlotScreenFrames.first; s <= kSlotScreenFrames.Last(); ++s) ReleaseSlot(s);
  // With a count of 0 Frame() returns null for every number, so hit tests and frame copies find
  // nothing.
  MenuFrames.count = 0;
  FreeMaskBuffer(&S.hitMap);
  FreeMaskBuffer(&S.sheetMask);
  FreeAlignedBuffer(&S.coverage);
  S.lines.clear();
  // clear() alone would keep the vector's memory; this asks for it to be given back.
  S.lines.shrink_to_fit();
  S.dragging = 0;
  S.wheelFrames = 0;
}

// LogAlpha 1 gives 0, 6 gives 127 (127.5 cut down) and 11 gives 255; values outside that range are
// clamped.
int BacklogBaseAlpha() { return std::clamp(int((i32(GameSettings.LogAlpha) - 1) * 25.5), 0, 255); }

int OpenBacklogScreen(int mode) {
  if (BacklogScreenOpen) return 1;
  // An item without text ends the script list, so a list that begins with one is empty. Returning
  // here, before BeginScreenOpen, leaves nothing to undo.
  if (mode == 1 && (BacklogScriptList.empty() || !BacklogScriptList[0].text)) return 0;
  S.focusItem = 0;
  S.mode = mode == 1 ? 1 : 0;
  BeginScreenOpen();
  FreeBacklogScreen();
  // The builders follow the loading because FreeBacklogScreen has just cleared S.lines. From here
  // on a failure has to free everything and end the opening with FinishScreenOpen(0).
  if (!LoadPictures() || !(S.mode == 1 ? BuildListLines() : BuildBacklogLines())) {
    FreeBacklogScreen();
    FinishScreenOpen(0);
    return 0;
  }
  // Messages open at the newest, at the bottom; a script list opens at its top.
  S.scroll = S.mode == 1 ? 0 : MaxScroll();
  SetOpen(1);
  BacklogScriptMode = S.mode == 1 ? 1 : 0;
  // Has to come before the draw, which builds the text layer only when the full flag is set.
  Redraw(true);
  DrawBacklogScreen();
  FinishScreenOpen(1);
  S.voiceReplayed = 0;
  return 1;
}

void OpenBacklogFromGame() { OpenBacklogScreen(0); }

bool IsBacklogScreenOpen() { return BacklogScreenOpen != 0; }

void CloseBacklogScreen() {
  FreeBacklogScreen();
  SetOpen(0);
  BacklogScriptMode = 0;
  // The voices are left alone unless a replay was started from this screen.
  if (S.voiceReplayed) FadeOutVoiceBank(-1);
  S.voiceReplayed = 0;
  RenderMessageText(0);
  ReturnToGame();
}

void DrawBacklogScreen() {
  // After FreeBacklogScreen both conditions fail, so a late call draws nothing.
  if (!S.coverage.data || MenuFrames.count < u32(kFramesNeeded)) return;
  const int dst = int(TransitionState.nextSlot);
  CopyFrame(dst, 0);
  CopyFrame(dst, kFramePart);
  const bool scrolls = LineCount() > kBacklogVisibleLines;
  if (scrolls) CopyFrame(dst, kFrameTrack);
  for (i32 b = kBacklogLineUp; b <= kBacklogClose; ++b) CopyFrame(dst, ButtonFrame(b));
  if (scrolls) {
    const ZelFrameRecord& t = MenuFrames.records[kFrameThumb];
    BlendSheet(dst, kSheetThumbY, i32(t.width), i32(t.height), t.x, ThumbY());
  }
  if (SystemUiFlags.MenuFullRedraw) {
    BuildTextLayer();
    // Cleared at once, so that later draws for a moved highlight reuse the layer.
    SystemUiFlags.MenuFullRedraw = 0;
  }
  // The highlight goes under the text, so it must be drawn before the layer is blended.
  DrawReplayHighlight(dst);
  BlendTextLayer(dst);
}

i32 BacklogHitTest(i32 x, i32 y) {
  const ZelFrameRecord* base = Frame(0);
  // During a drag nothing is hit, so buttons and lines under the pointer do not light up.
  if (S.dragging || !base || x < 0 || y < 0 || u32(x) >= base->width || u32(y) >= base->height) return 0;
  const MaskBuffer& h = S.hitMap;
  // The hit map is read with its own size, whatever the base's.
  if (!h.plane || u32(x) >= h.width || u32(y) >= h.height) return 0;
  // Each byte of the map is the item number itself; numbers beyond the last visible line count as
  // no item.
  const i32 id = h.plane[size_t(y) * h.width + size_t(x)];
  return id < kBacklogFirstLine + kBacklogVisibleLines ? id : 0;
}

int CanScrollBacklog() { return S.scroll < MaxScroll() ? 1 : 0; }

// Returns the scroll position for a point on the bar, or -1 when the point should not scroll. It
// also has a side effect: a point on the thumb begins a drag.
i32 GetBacklogScrollFromY(i32 x, i32 y) {
  const ZelFrameRecord* thumb = Frame(kFrameThumb);
  const i32 max = MaxScroll();
  if (!thumb || max <= 0) return -1;
  const i32 w = i32(thumb->width), h = i32(thumb->height);
  if (x < thumb->x || x >= thumb->x + w || y < kTrackY || y >= kTrackY + kTravel + h) return -1;
  const i32 top = ThumbY();
  // The first touch of the thumb only grabs it, so the page does not jump. While dragging, the
  // same point falls through to the calculation below.
  if (y >= top && y < top + h && !S.dragging) {
    S.dragging = 1;
    return -1;
  }
  const i32 r = y - kTrackY;
  if (r < h / 2) return 0;
  if (r > h / 2 + kTravel) return max;
  // The thumb's centre follows the pointer, hence h / 2 at both ends. With a thumb 40 high and max
  // 23, y = 362 gives r = 208, and 188 / 377 * 23 = 11.47 becomes 11.
  return i32(double(r - h / 2) / kTravel * max);
}

// Acts on S.focusItem, not on what lies at x, y, so the focus has to be set first. The coordinates
// matter only with byMouse, for the scroll bar and the links. silent mutes the scroll buttons but
// not the close sound.
void BacklogClickAt(i32 x, i32 y, int byMouse, int silent) {
  // Ends an earlier drag first; the scroll bar case below may begin a new one.
  S.dragging = 0;
  const i32 item = S.focusItem;
  const auto step = [&](bool can, i32 to) {
    if (!can) return;
    ScrollTo(to);
    if (!silent) PlaySystemSound(kSoundDecide);
  };
  switch (item) {
    // The scroll bar has no item number of its own, so it is tried when no item has the focus.
    case 0:
      if (byMouse && LineCount() > kBacklogVisibleLines) {
        const i32 s = GetBacklogScrollFromY(x, y);
        if (s != -1) ScrollTo(s);
      }
      break;
    case kBacklogLineUp: step(S.scroll > 0, S.scroll - 1); break;
    case kBacklogPageUp: step(S.scroll > 0, S.scroll - kBacklogVisibleLines); break;
    case kBacklogPageDown: step(CanScrollBacklog(), S.scroll + kBacklogVisibleLines); break;
    case kBacklogLineDown: step(CanScrollBacklog(), S.scroll + 1); break;
    case kBacklogClose:
      if (TransitionRunning()) break;
      PlaySystemSound(kSoundCancel);
      CloseBacklogScreen();
      break;
    default: {
      if (item < kBacklogFirstLine || item >= kBacklogFirstLine + kBacklogVisibleLines) break;
      if (byMouse) {
        // Links come before the voice: a click on a keyword in a voiced line opens the dictionary
        // instead of replaying.
        const i32 link = LinkHitTest(x, y);
        if (link >= 0) {
          LeaveForDictionary(link);
          break;
        }
      }
      if (VoicedEntry(VisibleLine(item - kBacklogFirstLine))) {
        ReplayVoice(0, 0);
        S.voiceReplayed = 1;
      }
      break;
    }
  }
}

void OnBacklogClick(i32 x, i32 y) { BacklogClickAt(x, y, 1, 0); }

void BacklogMouseMove(i32 x, i32 y, i32 wheel) {
  if (S.dragging && LineCount() > kBacklogVisibleLines) {
    const i32 s = GetBacklogScrollFromY(x, y);
    if (s != -1) ScrollTo(s);
  }
  // During a drag this is 0, so the focus is dropped as soon as the pointer moves.
  const i32 hit = BacklogHitTest(x, y);
  if (hit != S.focusItem) {
    S.focusItem = hit;
    SystemUiFlags.MenuRedraw = 1;
    if (hit >= kBacklogLineUp && hit <= kBacklogLineDown && ButtonEnabled(hit)) PlaySystemSound(kSoundCursor);
  }
  if (wheel == 0) {
    S.wheelFrames = 0;
    return;
  }
  // The first wheel step moves one line and steps in directly following calls move two; a call
  // without wheel movement starts over.
  const i32 lines = S.wheelFrames == 0 ? 1 : 2;
  ++S.wheelFrames;
  if (wheel > 0) {
    ScrollTo(S.scroll - lines);
  } else if (CanScrollBacklog()) {
    ScrollTo(S.scroll + lines);
  } else if (S.mode == 0 && !TransitionRunning()) {
    // Wheeling down past the newest message returns to the game. A script list stays open, and
    // messages that fit on one page close at the first step down.
    CloseBacklogScreen();
  }
}

void BacklogKeyInput(const InputRecord* keyboard, const InputRecord* pad) {
  const auto pressed = [&](u32 bits) { return (keyboard->pressed & bits) != 0; };
  const auto padPressed = [&](int bit) { return (pad->pressed & PadBit(bit)) != 0; };
  // Controller bits 12 and 13 repeat as the directions do.
  const auto padRepeat = [&](int bit, int entry) {
    return !MouseActive && (pad->held & PadBit(bit)) && !KeyHoldTable[entry].held;
  };
  const u32 dirs = RepeatedDirections(keyboard, pad);
  bool acted = false;
  i32 button = 0;
  // One button at most acts per call. Direction bits 1 and 2 move a page; bits 4 and 8, the page
  // keys and controller bits 12 and 13 move a single line.
  if (dirs & 1u) button = kBacklogPageUp;
  else if (dirs & 2u) button = kBacklogPageDown;
  else if ((dirs & 4u) || pressed(kKeyBitPageUp) || padRepeat(12, kPadEntryLineUp)) button = kBacklogLineUp;
  else if ((dirs & 8u) || pressed(kKeyBitPageDown) || padRepeat(13, kPadEntryLineDown)) button = kBacklogLineDown;
  if (button) {
    // BacklogClickAt reads the focus, so it is set first; this also shows the button's focused
    // frame for the key press.
    S.focusItem = button;
    SystemUiFlags.MenuRedraw = 1;
    BacklogClickAt(0, 0, 0, 1);
    acted = true;
  }
  if (pressed(kKeyBitHome)) {
    ScrollTo(0);
    acted = true;
  }
  if (pressed(kKeyBitEnd)) {
    ScrollTo(MaxScroll());
    acted = true;
  }
  if (pressed(kKeyBitTab) || padPressed(9)) {
    MoveReplayFocus();
    acted = true;
  }
  const bool decide = pressed(kKeyBitReturn) || padPressed(4);
  const bool cancel = pressed(kKeyBitSpace) || padPressed(5) || padPressed(7);
  // Only lines react to the decide key. The call is not by mouse, so links are not tested and a
  // voiced line is replayed.
  if (decide && S.focusItem >= kBacklogFirstLine) {
    BacklogClickAt(0, 0, 0, 1);
    acted = true;
  } else if (cancel) {
    PlaySystemSound(kSoundCancel);
    CloseBacklogScreen();
    // The screen is already closed and its lines freed, so the focus handling below must not run.
    return;
  }
  // A button shows its pressed frame only in the frame a key pressed it.
  if (!acted && !MouseActive && S.focusItem >= kBacklogLineUp && S.focusItem <= kBacklogClose) {
    S.focusItem = 0;
    SystemUiFlags.MenuRedraw = 1;
  }
}

// Until this is cleared BacklogHitTest reports no item, so the release of the button has to reach
// it.
void EndBacklogScrollDrag() { S.dragging = 0; }

// Headers, separators and padding have entry -1 and give null here, as do buttons and a closed
// screen.
const BacklogEntry* BacklogScreenEntry() {
  if (!BacklogScreenOpen || S.focusItem < kBacklogFirstLine) return nullptr;
  const BacklogLine* l = VisibleLine(S.focusItem - kBacklogFirstLine);
  if (!l || l->entry < 0 || l->entry >= kBacklogEntries) return nullptr;
  return &Backlog.entries[l->entry];
}

// 0 stands both for a message's first line and for no line at all; BacklogScreenEntry tells the
// two apart.
u32 BacklogScreenLine() {
  if (!BacklogScreenOpen || S.focusItem < kBacklogFirstLine) return 0;
  const BacklogLine* l = VisibleLine(S.focusItem - kBacklogFirstLine);
  return l ? u32(std::max(0, l->lineNo)) : 0;
}
