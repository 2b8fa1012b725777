#include "screens/save_load_screen.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "message/message_draw.h"
#include "platform/files/arc_archive.h"
#include "state/message_state.h"
#include "platform/files/image_planes.h"
#include "platform/files/image_routing.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/glyph_renderer.h"
#include "platform/graphics/picture_filters.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/sjis.h"
#include "resources/program_texts.h"
#include "screens/save_files.h"
#include "screens/save_format.h"
#include "screens/save_load_pictures.h"
#include "screens/screen_framework.h"
#include "platform/graphics/system_pictures.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "script/vm/script_file.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_variables.h"

SaveLoadScreenStateBlock SaveLoadScreenState;

namespace {

SaveLoadScreenStateBlock& S = SaveLoadScreenState;

constexpr int kScreenW = 1280, kScreenH = 720;
constexpr size_t kCoverageBytes = size_t(kScreenW) * kScreenH;

// Picture frames (frame k lives in kSlotScreenBase + k).
constexpr int kFramePlates = 9;  // + 2 x page, focused + 1
constexpr int kFrameTab = 29, kFrameTabFocused = 30, kFrameTabCurrent = 31;
constexpr int kFrameBackAtTitle = 38;

// Layout, game pixels.
constexpr i32 kPlateW = 492, kPlateH = 106, kRowStep = 113, kRightColumnX = 512;
constexpr i32 kThumbX[2] = {149, 661};
constexpr i32 kDateX[2] = {314, 826};
constexpr i32 kDateY = 182, kTimeDx = 102;
constexpr i32 kBadgeX[2] = {313, 825};
constexpr i32 kBadgeY = 114, kBadgeW = 52, kBadgeH = 21;
constexpr Rect kTextRect{138, 104, 1140, 661};
constexpr int kDateColour = 8, kCellW = 9, kCellH = 18;

const char* const kPictures[2] = {"save.zel", "load.zel"};
const char* const kBaseMasks[2] = {"save.msk", "load.msk"};
const char* const kHitMaps[2] = {"saveip.msk", "loadip.msk"};

NavGrid MakeGrid(int mode) {
  NavGrid g{};
  const u8 top[2][5] = {{21, 22, 0, 24, 25}, {21, 22, 23, 0, 25}};
  for (int c = 0; c < 5; ++c) g.cells[0][c] = top[mode][c];
  for (int c = 0; c < kSaveLoadPages; ++c) g.cells[1][c] = u8(kItemFirstTab + c);
  for (int e = 0; e < 5; ++e)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) {
        g.cells[2 + 2 * e + r][c] = u8(kItemFirstEntry + e);
        g.cells[2 + 2 * e + r][3 + c] = u8(kItemFirstEntry + 5 + e);
      }
  g.cells[12][4] = kItemBack;
  g.cells[12][5] = kItemTitle;
  g.cells[12][6] = kItemQuit;
  return g;
}
const NavGrid kGrids[2] = {MakeGrid(0), MakeGrid(1)};

int Mode() { return S.mode == 1 ? 1 : 0; }

// Items the focus passes over.
bool FocusSkips(i32 id) {
  if (id == kItemFirstTab + S.page) return true;
  if (id == kItemToSave && SystemUiFlags.SaveLoadOpenedByScript) return true;
  if (id == kItemBack && AtTitleByScript()) return true;
  if (id == kItemToLoad && !AnySaveExists) return true;
  return false;
}
bool FocusAccepts(i32 id) { return !FocusSkips(id); }
bool FirstAccepts(i32 id) { return id != kItemFirstTab + S.page; }

void CopyRect(int dst, int src, const Rect& from, i32 x, i32 y, u32 flags = 0) {
  const Rect to{x, y, x + (from.right - from.left), y + (from.bottom - from.top)};
  const BlitCommand list[2] = {{dst, src, &from, &to, flags}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(list);
}

int FrameSlot(int frame) { return kSlotScreenBase + frame; }
bool HasFrame(int frame) { return frame >= 0 && u32(frame) < MenuFrames.count; }
// Frames of this opening that could not be decoded or composed.
bool FrameFailed[kMenuMaxFrames];
const ZelFrameRecord& Frame(int frame) { return MenuFrames.records[frame]; }

// The page's entry i: the slot and kind of its file.
bool EntrySlot(int entry, int* slot, int* isAuto) {
  *isAuto = 0;
  if (entry < 0 || entry >= kSaveLoadEntries) return false;
  if (S.page >= 0 && S.page < kSaveLoadRingPage) {
    *slot = S.page * 10 + entry + 1;
  } else if (entry < 5) {
    *slot = S.autoList[entry];
    *isAuto = 1;
  } else {
    *slot = S.quickList[entry - 5];
  }
  return IsSaveSlot(*slot, *isAuto) != 0;
}

void ReleaseThumbnail(int entry) {
  const int slot = kSlotSaveThumbnails.first + entry;
  ReleaseSlot(slot);
  SlotInfos[slot] = SlotInfo{};
  SlotSources[slot] = SlotSource{};
  S.entryThumbnail[entry] = 0;
}

// The thumbnail planes into the entry's slot; no reload source is recorded,
// since a save file is no picture the general loader may read: the page puts
// them back itself after a display rebuild.
void UploadThumbnail(int entry) {
  const int slot = kSlotSaveThumbnails.first + entry;
  if (!S.entryThumbnail[entry]) return;
  if (!GetSlotSurface(slot) && !CreateSlotSurface(slot, kThumbnailWidth, kThumbnailHeight)) return;
  UploadPlanesToSlot(S.thumbnails[entry], slot, kThumbnailWidth, kThumbnailHeight, 1, "", "", 0);
}

void LoadEntry(int entry) {
  ReleaseThumbnail(entry);
  S.entryState[entry] = kSaveEntryMissing;
  std::memset(&S.summaries[entry], 0, sizeof S.summaries[entry]);
  u32 hasThumbnail = 0;
  S.entryState[entry] =
      ReadSaveEntry(SaveLoadEntryPath(entry), &S.summaries[entry], S.thumbnails[entry], &hasThumbnail);
  S.entryThumbnail[entry] = hasThumbnail;
  UploadThumbnail(entry);
}

// Each page has its own plate picture (plain and focused), as large as all
// ten plates together; only the page on show needs its pair, so the others
// are loaded when their page is shown.
bool PlateOfPage(int frame, int page) { return (frame - kFramePlates) / 2 == page; }

// A loaded frame composed over the screen's base through its own mask, as the
// screen's other frames are: the slot then holds the finished picture.
bool ComposeFrame(const char* maskName, int frame) {
  const char* archive = ResolveImageArchive(maskName);
  const ZelFrameRecord& rec = Frame(frame);
  const MaskBuffer* mask = KeptMask(archive, maskName, frame + 1);
  if (!mask || mask->width != rec.width || mask->height != rec.height) return false;
  const BlitSize size{i32(rec.width), i32(rec.height)};
  const Point origin{0, 0}, at{rec.x, rec.y};
  AlphaBlitBounded(&size, &origin, kSlotScreenImage, kSlotScreenBase, FrameSlot(frame), &at, &at, 255, mask->plane,
                   size_t(mask->width) * mask->height, kAlphaBlitMask);
  CopyRect(FrameSlot(frame), kSlotScreenImage, Rect{rec.x, rec.y, rec.x + i32(rec.width), rec.y + i32(rec.height)},
           0, 0);
  return true;
}

bool LoadFrame(const char* name, const char* archive, int frame) {
  return LoadKeptFrame(name, archive, frame + 1, FrameSlot(frame), &MenuFrames.records[frame]) != 0;
}

// The mode's picture: every frame's record and the base's picture, composed
// over the captured scene. The other frames are decoded when the page first
// shows them (see ShowablePageFrame): an opening decodes only what it shows.
bool LoadScreenPicture(int mode) {
  std::fill(std::begin(FrameFailed), std::end(FrameFailed), false);
  const char* name = kPictures[mode];
  const char* archive = ResolveImageArchive(name);
  const u32 count = std::min<u32>(CountZelFrames(name, archive), kMenuMaxFrames);
  MenuFrames.count = 0;
  if (count == 0 || !LoadFrame(name, archive, 0)) return false;
  MenuFrames.count = 1;
  // The other records through one opening of the picture.
  ArcStream stream;
  if (count > 1 && !OpenLoaderEntry(archive, name, &stream)) return false;
  for (u32 k = 1; k < count; ++k) {
    u32 bits = 0;
    if (!ReadZelFrameInfoStream(&stream, &MenuFrames.records[k], &bits, int(k) + 1)) break;
    MenuFrames.count = k + 1;
  }
  if (count > 1) ArcCloseEntry(&stream);
  if (MenuFrames.count != count) return false;
  const MaskBuffer* base = KeptMask(ResolveImageArchive(kBaseMasks[mode]), kBaseMasks[mode], 1);
  if (!base || !BlendMenuBase(*base, 255)) {
    std::fprintf(stderr, "keltivane: %s frame 1: missing, not 8-bit or not the size of its picture\n",
                 kBaseMasks[mode]);
    return false;
  }
  return true;
}

// A frame the page is about to draw: decoded and composed over the base the
// first time it is asked for. false (and said why, once an opening) when it
// cannot be: a damaged frame is not read again at every redraw.
bool ShowablePageFrame(int frame) {
  if (!HasFrame(frame) || FrameFailed[frame]) return false;
  if (GetSlotSurface(FrameSlot(frame))) return true;
  const int mode = Mode();
  if (LoadFrame(kPictures[mode], ResolveImageArchive(kPictures[mode]), frame) &&
      ComposeFrame(kBaseMasks[mode], frame))
    return true;
  std::fprintf(stderr, "keltivane: %s frame %d or %s frame %d: missing, not 8-bit or not the size of its picture\n",
               kPictures[mode], frame + 1, kBaseMasks[mode], frame + 1);
  ReleaseSlot(FrameSlot(frame));
  FrameFailed[frame] = true;
  return false;
}

// The plates of the page now on show in place of the last page's.
void LoadPagePlates() {
  for (int k = kFramePlates; k < kFramePlates + 2 * kSaveLoadPages && HasFrame(k); ++k) {
    const bool shown = PlateOfPage(k, S.page);
    // The page shows without a plate that cannot be shown rather than not
    // at all.
    if (!shown) ReleaseSlot(FrameSlot(k));
    else ShowablePageFrame(k);
  }
}

void LoadPageEntries() {
  for (int i = 0; i < kSaveLoadEntries; ++i) LoadEntry(i);
}

// "yyyy/mm/dd" and "hh:mm" of the file's last write in local time; dashes
// when it is missing.
void EntryDate(int entry, char date[16], char time[8]) {
  std::strcpy(date, "----/--/--");
  std::strcpy(time, "--:--");
  const std::string path = SaveLoadEntryPath(entry);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return;
  std::tm local{};
  const std::time_t t = st.st_mtim.tv_sec;
  if (!localtime_r(&t, &local)) return;
  std::snprintf(date, 16, "%4d/%02d/%02d", (local.tm_year + 1900) % 10000, (local.tm_mon + 1) % 100,
                local.tm_mday % 100);
  std::snprintf(time, 8, "%02d:%02d", local.tm_hour % 100, local.tm_min % 100);
}

void DrawText(i32 x, i32 y, const char* text) {
  u8* layer = SmoothTextEnabled ? S.coverage : nullptr;
  DrawGlyphString(kSlotSaveLoadText, kDateColour, x, y, kCellW, kCellH, MessageFontFace(), text, layer, nullptr);
}

void DrawSaveSummary(i32 y, int entry, i32 x) {
  if (S.entryState[entry] == kSaveEntryDamaged) {
    DrawText(x + 4, y, Utf8ToSjis(kSaveDamagedUtf8).c_str());
    return;
  }
  char lines[2][kSummaryLineBytes];
  const int n = SummaryLines(S.summaries[entry], lines);
  for (int k = 0; k < n; ++k) DrawText(x + 4, y + 22 * k, lines[k]);
}

// Only the text rectangle of the layer is ever shown, so only it is cleared.
void RebuildTextLayer() {
  FillSlotRectBlack(kSlotSaveLoadText, &kTextRect);
  if (S.coverage)
    std::memset(S.coverage + size_t(kTextRect.top) * kScreenW, 0,
                size_t(kTextRect.bottom - kTextRect.top) * kScreenW);
  for (int i = 0; i < kSaveLoadEntries; ++i) {
    const int column = i >= 5 ? 1 : 0;
    const i32 x = kDateX[column], y = kDateY + kRowStep * (i % 5);
    char date[16], time[8];
    EntryDate(i, date, time);
    DrawText(x, y, date);
    DrawText(x + kTimeDx, y, time);
    if (S.summaries[i].hasSummary || S.entryState[i] == kSaveEntryDamaged) DrawSaveSummary(y - 48, i, x);
  }
}

// The newest save's entry on this page, -1 when it lies on another.
int BadgeEntry() {
  if (S.newestSlot <= 0) return -1;
  const i32 n = S.newestSlot - (S.page == kSaveLoadRingPage ? 10 : 0);
  if (n < 1 || (n - 1) / 10 != S.page) return -1;
  return S.page == kSaveLoadRingPage ? 5 : (n - 1) % 10;
}

void DrawBadge(int target) {
  const int entry = BadgeEntry();
  if (entry < 0 || !NewBadgeMask.plane) return;
  int w = 0, h = 0;
  // The mask is read with the picture's width as pitch: the two must agree.
  if (!GetSlotSize(kSlotNewBadge, &w, &h) || u32(w) != NewBadgeMask.width || u32(h) != NewBadgeMask.height) return;
  const BlitSize size{std::min(kBadgeW, w), std::min(kBadgeH, h)};
  const Point origin{0, 0};
  const Point at{kBadgeX[entry >= 5 ? 1 : 0], kBadgeY + kRowStep * (entry % 5)};
  AlphaBlitBounded(&size, &origin, target, target, kSlotNewBadge, &at, &at, 0, NewBadgeMask.plane,
                   size_t(NewBadgeMask.width) * NewBadgeMask.height, kAlphaBlitMask);
}

// The page's blit list onto target: the base, the ten plates, the ten tabs
// and the buttons, each frame as the focus and the page pick it, decoded
// here when first shown. *missing counts the frames that could not be.
struct PageList {
  Rect rects[2 * 32];
  BlitCommand list[32];
};
void BuildPageList(int target, PageList* out, int* missing) {
  const int mode = Mode();
  Rect* rects = out->rects;
  BlitCommand* list = out->list;
  int n = 0;
  *missing = 0;
  auto add = [&](int frame, const Rect& from, i32 x, i32 y) {
    if (!HasFrame(frame) || n >= 31) return;
    if (!ShowablePageFrame(frame)) {
      ++*missing;
      return;
    }
    Rect& src = rects[2 * n];
    Rect& dst = rects[2 * n + 1];
    src = from;
    dst = Rect{x, y, x + (from.right - from.left), y + (from.bottom - from.top)};
    list[n++] = BlitCommand{target, FrameSlot(frame), &src, &dst, 0};
  };
  auto whole = [&](int frame) {
    if (!HasFrame(frame)) return;
    const ZelFrameRecord& r = Frame(frame);
    add(frame, Rect{0, 0, i32(r.width), i32(r.height)}, r.x, r.y);
  };
  whole(0);
  for (int i = 0; i < kSaveLoadEntries; ++i) {
    const int frame = kFramePlates + 2 * S.page + (S.focusItem == kItemFirstEntry + i ? 1 : 0);
    if (!HasFrame(frame)) continue;
    const i32 ox = i >= 5 ? kRightColumnX : 0, oy = kRowStep * (i % 5);
    const ZelFrameRecord& r = Frame(frame);
    add(frame, Rect{ox, oy, ox + kPlateW, oy + kPlateH}, r.x + ox, r.y + oy);
  }
  for (int p = 0; p < kSaveLoadPages; ++p) {
    const int frame = p == S.page ? kFrameTabCurrent : (S.focusItem == kItemFirstTab + p ? kFrameTabFocused : kFrameTab);
    if (!HasFrame(frame)) continue;
    const i32 left = p == 0 ? 0 : (p == 9 ? 263 : 30 * p - 7);
    const i32 right = p == 0 ? 23 : (p == 9 ? 408 : 30 * p + 23);
    const ZelFrameRecord& r = Frame(frame);
    add(frame, Rect{left, 0, right, i32(r.height)}, r.x + left, r.y);
  }
  auto button = [&](i32 item, int normal, int focused) { whole(S.focusItem == item ? focused : normal); };
  button(kItemSettings1, 1, 2);
  button(kItemSettings2, 3, 4);
  if (mode == 1) {
    if (AtTitleByScript()) whole(5);
    else button(kItemToSave, 5, 6);
  } else {
    button(kItemToLoad, 5, 6);
  }
  button(kItemShortcut, 7, 8);
  button(kItemBack, GetScriptVar(kVarTitleMenu) ? kFrameBackAtTitle : 32, 33);
  button(kItemTitle, 34, 35);
  button(kItemQuit, 36, 37);
  list[n] = BlitCommand{kEndOfBlitList, 0, nullptr, nullptr, 0};
}

}  // namespace

const NavGrid* SaveLoadNavGrid(int mode) { return &kGrids[mode == 1 ? 1 : 0]; }

void FillRingLists(i32 newestAuto, i32 newestQuick, i32 autoList[5], i32 quickList[5]) {
  for (int k = 0; k < 5; ++k) {
    i32 a = newestAuto - k, q = newestQuick - k;
    if (a < 1) a += 5;
    if (q < 101) q += 5;
    autoList[k] = newestAuto >= 1 ? a : 0;
    quickList[k] = newestQuick >= 1 ? q : kNoQuickSave;
  }
}

std::string SaveLoadEntryPath(int entry) {
  int slot = 0, isAuto = 0;
  if (!EntrySlot(entry, &slot, &isAuto)) return std::string();
  return SaveFilePath(slot, isAuto);
}

void SetSaveLoadStartPage(int page) { S.page = std::clamp(page, 0, kSaveLoadPages - 1); }

void FreeSaveLoad() {
  for (int slot = kSlotScreenFrames.first; slot <= kSlotScreenFrames.Last(); ++slot) ReleaseSlot(slot);
  for (u32& t : S.entryThumbnail) t = 0;
  FreeMaskBuffer(&S.hitMap);
  S.SaveLoadActive = 0;
}

void ReleaseSaveLoadScreen() {
  FreeSaveLoad();
  std::free(S.coverageRaw);
  S.coverageRaw = S.coverage = nullptr;
}

int OpenSaveLoad(int mode, int resetFocus) {
  mode = mode == 1 ? 1 : 0;
  if (resetFocus) {
    S.focusItem = 0;
  } else if ((S.focusItem == kItemToLoad && mode == 0) || (S.focusItem == kItemToSave && mode == 1) ||
             (S.focusItem == kItemBack && GetScriptVar(kVarTitleMenu))) {
    S.focusItem = 0;
  }
  const bool wasOpen = SystemUiFlags.SaveScreenOpen || SystemUiFlags.LoadScreenOpen;
  if (S.SaveLoadActive) FreeSaveLoad();
  const bool wasPaused = GameClockPaused() != 0;
  if (!CreateSlotSurface(kSlotMenuCapture, kScreenW, kScreenH)) return 0;
  CopyRect(kSlotMenuCapture, kSlotScreenImage, Rect{0, 0, kScreenW, kScreenH}, 0, 0);
  PauseGameClock();
  CaptureSceneForMenu(0, 0);
  // Anything missing ends the opening with everything released and the game
  // going on as it was; a switch from the other mode, whose screen is gone
  // by now, leads back into the game.
  auto fail = [wasPaused, wasOpen]() {
    FreeSaveLoad();
    ReleaseSlot(kSlotMenuCapture);
    if (wasOpen) {
      CloseSaveLoad(300);
      ReturnToGame();
    } else if (!wasPaused) {
      ResumeGameClock(0);
    }
    return 0;
  };
  S.mode = mode;
  if (!LoadScreenPicture(mode)) return fail();
  // What the page shows at once must be there, as the base must.
  PageList shown;
  int missing = 0;
  BuildPageList(int(TransitionState.nextSlot), &shown, &missing);
  if (missing > 0) return fail();
  const MaskBuffer* hitMap = KeptMask(ResolveImageArchive(kHitMaps[mode]), kHitMaps[mode], 1);
  if (!hitMap) {
    std::fprintf(stderr, "keltivane: %s: missing or not an 8-bit map\n", kHitMaps[mode]);
    return fail();
  }
  // The screen's own copy: the kept map outlives it.
  const size_t mapBytes = size_t(hitMap->width) * hitMap->height;
  S.hitMap.raw = AllocAlignedPlanes(mapBytes, &S.hitMap.plane);
  if (!S.hitMap.raw) return fail();
  std::memcpy(S.hitMap.plane, hitMap->plane, mapBytes);
  S.hitMap.width = hitMap->width;
  S.hitMap.height = hitMap->height;
  // The coverage is kept from one opening to the next; each clears what it shows.
  if (!S.coverageRaw) {
    S.coverageRaw = static_cast<u8*>(std::malloc(kCoverageBytes + 7));
    if (!S.coverageRaw) return fail();
    S.coverage = S.coverageRaw + ((8 - (reinterpret_cast<uintptr_t>(S.coverageRaw) & 7)) & 7);
  }
  if (!CreateSlotSurface(kSlotSaveLoadText, kScreenW, kScreenH)) return fail();

  FillRingLists(FindNewestSave(0, 1), FindNewestSave(1, 0), S.autoList, S.quickList);
  LoadPageEntries();

  // The picture a save made from this screen stores: the scene as the
  // player left it, window and all.
  if (!(mode == 1 && SystemUiFlags.SaveLoadOpenedByScript) && !SystemUiFlags.ThumbnailValid) {
    CaptureSaveThumbnail();
    if (mode == 0 && SystemUiFlags.ThumbnailValid) PrepareSaveThumbnail(ThumbnailPixels);
  }

  MessageState.skip = 0;
  S.newestSlot = FindNewestSave(0, 0);
  S.SaveLoadActive = 1;
  SystemUiFlags.SaveScreenOpen = mode == 0;
  SystemUiFlags.LoadScreenOpen = mode == 1;
  SystemUiFlags.MenuFullRedraw = 1;
  DrawSaveLoadPage();
  CopyRect(int(TransitionState.shownSlot), kSlotMenuCapture, Rect{0, 0, kScreenW, kScreenH}, 0, 0);
  StartTransition(142, 300);
  ReleaseSlot(kSlotMenuCapture);
  return 1;
}

void SetSaveLoadPage(int page, int fromKeys) {
  S.page = std::clamp(page, 0, kSaveLoadPages - 1);
  if (fromKeys && S.focusItem >= kItemFirstTab && S.focusItem < kItemFirstTab + kSaveLoadPages) {
    if (S.page < kSaveLoadRingPage) {
      S.focusCell.column = S.page + 1;
      S.focusItem = kItemFirstTab + S.page + 1;
    } else {
      S.focusCell.column = 0;
      S.focusItem = kItemFirstTab;
    }
  }
  LoadPagePlates();
  LoadPageEntries();
  S.SaveLoadActive = 1;
  SystemUiFlags.MenuFullRedraw = 1;
  DrawSaveLoadPage();
  StartTransition(0, 0);
}

void DrawSaveLoadPage() {
  if (!S.SaveLoadActive || MenuFrames.count == 0) return;
  const int target = int(TransitionState.nextSlot);
  PageList page;
  int missing = 0;
  BuildPageList(target, &page, &missing);

  if (SystemUiFlags.MenuFullRedraw) {
    SystemUiFlags.MenuFullRedraw = 0;
    // The thumbnails go back into their slots too: a display rebuild leaves
    // them empty, and it is followed by a full redraw.
    for (int i = 0; i < kSaveLoadEntries; ++i) UploadThumbnail(i);
    RebuildTextLayer();
  }
  RunBlitList(page.list);

  const Rect thumbRect{0, 0, i32(kThumbnailWidth), i32(kThumbnailHeight)};
  for (int i = 0; i < kSaveLoadEntries; ++i) {
    if (!S.entryThumbnail[i] || !GetSlotSurface(kSlotSaveThumbnails.first + i)) continue;
    CopyRect(target, kSlotSaveThumbnails.first + i, thumbRect, kThumbX[i >= 5 ? 1 : 0], kRowStep * (i % 5 + 1));
  }
  DrawBadge(target);

  const BlitSize size{kTextRect.right - kTextRect.left, kTextRect.bottom - kTextRect.top};
  const Point at{kTextRect.left, kTextRect.top};
  if (SmoothTextEnabled && S.coverage)
    AlphaBlitBounded(&size, &at, target, target, kSlotSaveLoadText, &at, &at, 255, S.coverage, kCoverageBytes,
                     kAlphaBlitMask);
  else
    CopyRect(target, kSlotSaveLoadText, kTextRect, kTextRect.left, kTextRect.top, 1);
}

i32 SaveLoadHitTest(i32 x, i32 y) {
  if (!S.SaveLoadActive || !S.hitMap.plane || MenuFrames.count == 0) return 0;
  const ZelFrameRecord& base = Frame(0);
  if (x < 0 || y < 0 || u32(x) >= base.width || u32(y) >= base.height) return 0;
  // The map is read with its own size, whatever the picture's.
  if (u32(x) >= S.hitMap.width || u32(y) >= S.hitMap.height) return 0;
  const i32 id = S.hitMap.plane[size_t(y) * S.hitMap.width + size_t(x)];
  if (id == kItemFirstTab + S.page) return 0;
  if ((id == kItemToSave || id == kItemBack) && AtTitleByScript()) return 0;
  if (id == kItemToLoad && !AnySaveExists) return 0;
  return id;
}

i32 FocusSaveLoadFirst() { return NavGridFirst(SaveLoadNavGrid(Mode()), &S.focusCell, FirstAccepts); }
i32 MoveSaveLoadFocusUp() {
  return NavGridUp(SaveLoadNavGrid(Mode()), &S.focusCell, S.focusItem, FocusAccepts, FirstAccepts);
}
i32 MoveSaveLoadFocusDown() { return NavGridDown(SaveLoadNavGrid(Mode()), &S.focusCell, S.focusItem, FocusAccepts); }
i32 MoveSaveLoadFocusLeft() { return NavGridLeft(SaveLoadNavGrid(Mode()), &S.focusCell, S.focusItem, FocusAccepts); }
i32 MoveSaveLoadFocusRight() {
  return NavGridRight(SaveLoadNavGrid(Mode()), &S.focusCell, S.focusItem, FocusAccepts);
}

void CloseSaveLoad(u32 fadeMs) {
  FreeSaveLoad();
  SystemUiFlags.ThumbnailValid = 0;
  FreeThumbnail();
  SystemUiFlags.SaveLoadOpenedByScript = 0;
  SystemUiFlags.SaveScreenOpen = 0;
  SystemUiFlags.LoadScreenOpen = 0;
  if (fadeMs == 0) ResumeGameClock(0);
}

void OpenSaveScreenFromGame(int resetFocus) { OpenSaveLoad(0, resetFocus); }
void OpenLoadScreenFromGame(int resetFocus) { OpenSaveLoad(1, resetFocus); }

i32 SaveLoadFocusedSlot(i32* entry) {
  *entry = 0;
  if (S.focusItem < kItemFirstEntry || S.focusItem >= kItemFirstEntry + kSaveLoadEntries) return 0;
  *entry = S.focusItem - kItemFirstEntry;
  return S.page * 10 + S.focusItem;
}

void ReloadSaveThumbnail(int slot, int entry) {
  if (!S.SaveLoadActive || entry < 0 || entry >= kSaveLoadEntries) return;
  int entrySlot = 0, isAuto = 0;
  if (EntrySlot(entry, &entrySlot, &isAuto) && !isAuto && entrySlot == slot) LoadEntry(entry);
}

void NoteUserSlotSaved(int slot) {
  if (slot < 1 || slot > 90) return;
  const int entry = (slot - 1) % 10;
  S.newestSlot = FindNewestSave(0, 0);
  // Only a save into the page on show changes one of its entries.
  if (!S.SaveLoadActive || S.page != (slot - 1) / 10) return;
  std::memset(S.chapterTitles[entry], 0, sizeof S.chapterTitles[entry]);
  std::memcpy(S.chapterTitles[entry], ChapterTitle, kSaveChapterTitleBytes);
  LoadEntry(entry);
}
