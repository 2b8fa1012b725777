// The save and load screen over the started sample story: what it offers
// with no save, what a save from it stores, a damaged save on its page, and
// the tab focus across pages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/slot_table.h"
#include "platform/host/host_surface.h"
#include "platform/graphics/surface_slots.h"
#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/files/lzss.h"
#include "platform/files/zel_reader.h"
#include "platform/host/host_files.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_dispatch.h"
#include "screens/input_routing.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "screens/screen_framework.h"
#include "screens/save_format.h"
#include "screens/save_load_pictures.h"
#include "screens/save_load_screen.h"
#include "platform/graphics/system_pictures.h"
#include "screens/system_requests.h"
#include "state/system_ui_flags.h"
#include "script/stage/transitions.h"
#include "script/vm/script_variables.h"
#include "screens/yes_no_dialog.h"
#include "support/demo_game.h"
#include "support/temp_xdg.h"

namespace {

constexpr int kProbeVar = 1;

class SaveLoadScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = StartDemoGame();
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    CloseSaveLoad(0);
    if (window_) StopDemoGame(window_);
  }
  TempXdgHome home_;
  HostWindow* window_ = nullptr;
};

// Where the sample story's pictures put an item: the first game point the
// open mode's map gives it.
bool PointOf(i32 item, i32* x, i32* y) {
  const MaskBuffer& map = SaveLoadScreenState.hitMap;
  for (u32 j = 0; j < map.height; ++j)
    for (u32 i = 0; i < map.width; ++i)
      if (map.plane[size_t(j) * map.width + i] == item) {
        *x = i32(i);
        *y = i32(j);
        return true;
      }
  return false;
}

TEST_F(SaveLoadScreen, WithNoSaveTheLoadButtonIsNeitherHitNorFocused) {
  ASSERT_EQ(AnySaveExists, 0u);
  ASSERT_EQ(OpenSaveLoad(0, 1), 1);
  EXPECT_EQ(SystemUiFlags.SaveScreenOpen, 1u);
  i32 x = 0, y = 0;
  ASSERT_TRUE(PointOf(kItemToLoad, &x, &y));
  EXPECT_EQ(SaveLoadHitTest(x, y), 0);
  ASSERT_TRUE(PointOf(kItemSettings2, &x, &y));
  EXPECT_EQ(SaveLoadHitTest(x, y), kItemSettings2);
  SaveLoadScreenState.focusItem = kItemSettings2;
  SaveLoadScreenState.focusCell = NavCell{1, 0};
  EXPECT_EQ(MoveSaveLoadFocusRight(), kItemShortcut);
  // Page 9 lists nothing.
  SetSaveLoadPage(9, 0);
  for (int i = 0; i < kSaveLoadEntries; ++i) {
    EXPECT_EQ(SaveLoadScreenState.entryState[i], u32(kSaveEntryMissing)) << i;
    EXPECT_EQ(SaveLoadScreenState.entryThumbnail[i], 0u) << i;
  }
  EXPECT_EQ(SaveLoadScreenState.autoList[0], 0);
  EXPECT_EQ(SaveLoadScreenState.quickList[0], kNoQuickSave);
}

TEST_F(SaveLoadScreen, ASaveIntoAnEmptySlotStoresThePictureTakenAtTheOpening) {
  SetSaveLoadStartPage(0);
  ASSERT_EQ(OpenSaveLoad(0, 1), 1);
  ASSERT_EQ(SystemUiFlags.ThumbnailValid, 1u);
  const std::vector<u8> opened(ThumbnailPixels, ThumbnailPixels + kThumbnailPixelBytes);
  DecideSaveLoadItem(kItemFirstEntry + 2, 1);
  ASSERT_EQ(SaveFileExists(3, 0), 1);
  EXPECT_EQ(AnySaveExists, 1u);
  EXPECT_EQ(SaveLoadScreenState.entryState[2], u32(kSaveEntryShown));
  ASSERT_EQ(SaveLoadScreenState.entryThumbnail[2], 1u);
  EXPECT_TRUE(std::memcmp(SaveLoadScreenState.thumbnails[2], opened.data(), opened.size()) == 0);
  EXPECT_EQ(SaveLoadScreenState.newestSlot, 3);
  int w = 0, h = 0;
  EXPECT_EQ(GetSlotSize(kSlotSaveThumbnails.first + 2, &w, &h), 1);
  EXPECT_EQ(w, 156);
  // The same entry again asks before it overwrites.
  SaveLoadScreenState.focusItem = kItemFirstEntry + 2;
  DecideSaveLoadItem(kItemFirstEntry + 2, 1);
  EXPECT_EQ(SystemUiFlags.OverwriteSave, 1u);
  EXPECT_TRUE(YesNoOpen || YesNoDone);
}

TEST_F(SaveLoadScreen, ADamagedSaveShowsAsDamagedAndLoadsNothing) {
  std::vector<u8> file;
  std::vector<u8> planes(kThumbnailPixelBytes, 80);
  SetScriptVar(kProbeVar, 1111);  // what a load of the save would bring back
  BuildSaveFile(planes.data(), 1, 1, &file);
  SetScriptVar(kProbeVar, 4321);
  file[8] = 200;  // a thumbnail wider than any save writes
  ASSERT_TRUE(HostWriteFileAtomic(SaveFilePath(4, 0), file.data(), file.size()));
  AnySaveExists = 1;
  SetSaveLoadStartPage(0);
  ASSERT_EQ(OpenSaveLoad(1, 1), 1);
  EXPECT_EQ(SaveLoadScreenState.entryState[3], u32(kSaveEntryDamaged));
  EXPECT_EQ(SaveLoadScreenState.entryThumbnail[3], 0u);
  EXPECT_EQ(GetSlotSurface(kSlotSaveThumbnails.first + 3), nullptr);
  SystemUiFlags.MenuFullRedraw = 1;
  DrawSaveLoadPage();
  // Neither an empty entry nor a damaged one asks the load question, and
  // deciding the damaged one leaves the running game as it was.
  DecideSaveLoadItem(kItemFirstEntry + 0, 1);
  EXPECT_EQ(SystemUiFlags.Load, 0u);
  DecideSaveLoadItem(kItemFirstEntry + 3, 1);
  EXPECT_EQ(SystemUiFlags.Load, 0u);
  EXPECT_FALSE(YesNoOpen);
  EXPECT_EQ(GetScriptVarSigned(kProbeVar), 4321);
}

// The page and the load judge each save by one check: what the page lists
// as good loads, what it marks as damaged asks no load question and is
// refused by the load as well.
TEST_F(SaveLoadScreen, ThePageOffersExactlyTheSavesTheLoadTakes) {
  std::vector<u8> good;
  std::vector<u8> planes(kThumbnailPixelBytes, 80);
  BuildSaveFile(planes.data(), 1, 1, &good);
  const size_t body = good.size() - kSaveBodyBytes;
  // A thumbnail whose head is right but whose pixels are too few for it.
  std::vector<u8> badPicture(good.begin(), good.begin() + kThumbnailHeadBytes);
  std::vector<u8> few(1000, 9);
  LzssEncode(few.data(), few.size(), &badPicture);
  const u32 packed = u32(badPicture.size() - kThumbnailHeadBytes);
  for (int i = 0; i < 4; ++i) badPicture[28 + i] = u8(packed >> (8 * i));
  badPicture.insert(badPicture.end(), good.begin() + long(body), good.end());
  std::vector<u8> badBlock = good, noScript = good;
  badBlock[body + FindSaveBlock("Backlog")->offset + 6] = 1;  // 65,536 entries
  std::memcpy(&noScript[body + 4], "gone", 5);
  struct Case {
    const char* what;
    const std::vector<u8>* file;  // null: a FIFO
    SaveEntryState state;
    u32 thumbnail;
  } cases[] = {
      {"good", &good, kSaveEntryShown, 1},
      {"thumbnail pixels damaged", &badPicture, kSaveEntryShown, 0},
      {"a block the load refuses", &badBlock, kSaveEntryDamaged, 0},
      {"its script missing", &noScript, kSaveEntryDamaged, 0},
      {"a FIFO", nullptr, kSaveEntryDamaged, 0},
  };
  const int n = int(sizeof cases / sizeof cases[0]);
  for (int i = 0; i < n; ++i) {
    const std::string path = SaveFilePath(i + 1, 0);
    if (cases[i].file)
      ASSERT_TRUE(HostWriteFileAtomic(path, cases[i].file->data(), cases[i].file->size()));
    else
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  }
  AnySaveExists = 1;
  SetSaveLoadStartPage(0);
  ASSERT_EQ(OpenSaveLoad(1, 1), 1);
  for (int i = 0; i < n; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(SaveLoadScreenState.entryState[i], u32(c.state)) << c.what;
    EXPECT_EQ(SaveLoadScreenState.entryThumbnail[i], c.thumbnail) << c.what;
    SystemUiFlags.Load = 0;
    DecideSaveLoadItem(kItemFirstEntry + i, 1);
    EXPECT_EQ(SystemUiFlags.Load, c.state == kSaveEntryShown ? 1u : 0u) << c.what;
    CloseYesNo();
    YesNoOpen = YesNoDone = 0;
  }
  SystemUiFlags.Load = 0;
  CloseSaveLoad(0);
  for (int i = n - 1; i >= 0; --i) EXPECT_EQ(LoadGame(i + 1, 0), cases[i].state == kSaveEntryShown) << cases[i].what;
}

// The screen keeps its decoded pictures from one opening to the next, never
// its saves: an opening shows the same frames as the first did (and as one
// after the kept pictures are dropped), and the saves as they are now, one
// written and one damaged while the screen was closed.
TEST_F(SaveLoadScreen, ReopeningShowsTheSamePicturesAndTheSavesAsTheyAreNow) {
  std::vector<u8> good;
  std::vector<u8> planes(kThumbnailPixelBytes, 80);
  BuildSaveFile(planes.data(), 1, 1, &good);
  std::vector<u8> damaged = good;
  damaged[8] = 200;  // a thumbnail wider than any save writes
  ASSERT_TRUE(HostWriteFileAtomic(SaveFilePath(1, 0), good.data(), good.size()));
  AnySaveExists = 1;
  SetSaveLoadStartPage(0);
  auto frames = [] {
    std::vector<std::vector<u8>> out;
    for (u32 k = 0; k < MenuFrames.count; ++k) {
      const HostSurface* s = GetSlotSurface(kSlotScreenBase + int(k));
      out.push_back(s ? std::vector<u8>(s->pixels, s->pixels + size_t(s->pitch) * s->height) : std::vector<u8>());
    }
    return out;
  };
  ASSERT_EQ(OpenSaveLoad(1, 1), 1);
  const std::vector<std::vector<u8>> first = frames();
  ASSERT_GT(first.size(), 30u);
  EXPECT_EQ(SaveLoadScreenState.entryState[0], u32(kSaveEntryShown));
  EXPECT_EQ(SaveLoadScreenState.entryState[1], u32(kSaveEntryMissing));
  CloseSaveLoad(0);
  ASSERT_TRUE(HostWriteFileAtomic(SaveFilePath(2, 0), good.data(), good.size()));
  ASSERT_TRUE(HostWriteFileAtomic(SaveFilePath(1, 0), damaged.data(), damaged.size()));
  ASSERT_EQ(OpenSaveLoad(1, 1), 1);
  EXPECT_TRUE(frames() == first) << "from the kept pictures";
  EXPECT_EQ(SaveLoadScreenState.entryState[0], u32(kSaveEntryDamaged));
  EXPECT_EQ(SaveLoadScreenState.entryState[1], u32(kSaveEntryShown));
  EXPECT_EQ(SaveLoadScreenState.entryThumbnail[1], 1u);
  CloseSaveLoad(0);
  DropKeptPictures();
  ASSERT_EQ(OpenSaveLoad(1, 1), 1);
  EXPECT_TRUE(frames() == first) << "read again";
  // The page drawn, its text layer and all, is the same at the next opening.
  auto page = [] {
    SystemUiFlags.MenuFullRedraw = 1;
    DrawSaveLoadPage();
    const HostSurface* s = GetSlotSurface(int(TransitionState.nextSlot));
    return std::vector<u8>(s->pixels, s->pixels + size_t(s->pitch) * s->height);
  };
  const std::vector<u8> shown = page();
  CloseSaveLoad(0);
  ASSERT_EQ(OpenSaveLoad(1, 1), 1);
  EXPECT_TRUE(page() == shown);
}

// The screen decodes a focused look the first time it is shown: each one,
// shown first in a fresh opening, is the source picture's own pixels where
// its mask is opaque, and differs there from the page without the focus.
TEST_F(SaveLoadScreen, EachFocusedLookShowsTheSourcePictureTheFirstTime) {
  struct Case {
    i32 item;
    int frame;  // from 0, as the page numbers its frames
  };
  const int page = 2;
  const Case cases[] = {{kItemSettings1, 2},       {kItemSettings2, 4},         {kItemToSave, 6},
                        {kItemShortcut, 8},        {kItemFirstEntry + 3, 10 + 2 * page}, {kItemFirstTab + 4, 30},
                        {kItemBack, 33},           {kItemTitle, 35},            {kItemQuit, 37}};
  const char* archive = ResolveImageArchive("load.zel");
  const char* maskArchive = ResolveImageArchive("load.msk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    CloseSaveLoad(0);
    DropKeptPictures();
    SetSaveLoadStartPage(page);
    ASSERT_EQ(OpenSaveLoad(1, 1), 1);
    ASSERT_EQ(GetSlotSurface(kSlotScreenBase + c.frame), nullptr) << "not shown yet, not decoded yet";
    const HostSurface* next = GetSlotSurface(int(TransitionState.nextSlot));
    ASSERT_NE(next, nullptr);
    DrawSaveLoadPage();
    const std::vector<u8> plain(next->pixels, next->pixels + size_t(next->pitch) * next->height);
    SaveLoadScreenState.focusItem = c.item;
    DrawSaveLoadPage();
    ZelFrameRecord rec{};
    u32 bits = 0;
    ASSERT_EQ(ReadZelFrameInfo("load.zel", archive, &rec, &bits, c.frame + 1, 1), 1);
    std::vector<u8> planes(size_t(rec.width) * rec.height * 3);
    ASSERT_EQ(DecodeZelImage("load.zel", archive, &rec, planes.data(), planes.size(), c.frame + 1, 0), 1);
    MaskBuffer m{};
    ASSERT_EQ(LoadMaskBuffer(maskArchive, "load.msk", c.frame + 1, &m.raw, &m.plane, &m.width, &m.height), 1);
    const u8* mask = m.plane;
    const u32 mw = m.width;
    ASSERT_EQ(mw, rec.width);
    // Every opaque pixel of the item's area where the focus changes the page.
    const MaskBuffer& map = SaveLoadScreenState.hitMap;
    int checked = 0;
    for (u32 y = 0; y < map.height; ++y)
      for (u32 x = 0; x < map.width; ++x) {
        const i32 fx = i32(x) - rec.x, fy = i32(y) - rec.y;
        if (map.plane[size_t(y) * map.width + x] != c.item || fx < 0 || fy < 0 || u32(fx) >= rec.width ||
            u32(fy) >= rec.height || mask[size_t(fy) * mw + size_t(fx)] != 255)
          continue;
        const size_t at = size_t(y) * next->pitch + size_t(x) * 4;
        const size_t i = size_t(fy) * rec.width + size_t(fx), plane = size_t(rec.width) * rec.height;
        const u32 want = (u32(planes[i + 2 * plane]) << 16) | (u32(planes[i + plane]) << 8) | planes[i];
        u32 got = 0, before = 0;
        std::memcpy(&got, next->pixels + at, 4);
        std::memcpy(&before, plain.data() + at, 4);
        if ((want & 0xFFFFFF) == (before & 0xFFFFFF)) continue;
        ASSERT_EQ(got & 0xFFFFFF, want) << x << "," << y;
        ++checked;
      }
    FreeMaskBuffer(&m);
    EXPECT_GT(checked, 0);
    EXPECT_NE(GetSlotSurface(kSlotScreenBase + c.frame), nullptr);
  }
}

TEST_F(SaveLoadScreen, PageKeysMoveAFocusedTabAlong) {
  SetSaveLoadStartPage(1);
  ASSERT_EQ(OpenSaveLoad(0, 1), 1);
  // Only the page on show has its plate pictures (frames 9 + 2p and 10 + 2p).
  EXPECT_NE(GetSlotSurface(kSlotScreenBase + 9 + 2), nullptr);
  EXPECT_EQ(GetSlotSurface(kSlotScreenBase + 9 + 10), nullptr);
  SaveLoadScreenState.focusItem = kItemFirstTab + 2;
  // The controller's page buttons, as the input routing hands them over.
  MouseActive = 0;
  KeyHoldTable[8].held = KeyHoldTable[9].held = 0;
  auto press = [](int bit, int times) {
    const InputRecord keyboard{}, pad{0, 0, PadBit(bit), PadBit(bit), 0};
    for (int i = 0; i < times; ++i) SaveLoadKeyInput(&keyboard, &pad);
  };
  press(9, 4);
  EXPECT_EQ(SaveLoadScreenState.page, 5);
  EXPECT_EQ(GetSlotSurface(kSlotScreenBase + 9 + 2), nullptr);
  EXPECT_NE(GetSlotSurface(kSlotScreenBase + 9 + 10), nullptr);
  EXPECT_NE(GetSlotSurface(kSlotScreenBase + 10 + 10), nullptr);
  EXPECT_EQ(SaveLoadScreenState.focusItem, kItemFirstTab + 6);
  EXPECT_EQ(SaveLoadScreenState.focusCell.column, 6);
  press(9, 4);
  EXPECT_EQ(SaveLoadScreenState.page, 9);
  EXPECT_EQ(SaveLoadScreenState.focusItem, kItemFirstTab);
  EXPECT_EQ(SaveLoadScreenState.focusCell.column, 0);
  press(9, 1);  // round to the first page and back
  EXPECT_EQ(SaveLoadScreenState.page, 0);
  EXPECT_EQ(SaveLoadScreenState.focusItem, kItemFirstTab + 1);
  press(8, 1);
  EXPECT_EQ(SaveLoadScreenState.page, 9);
  EXPECT_EQ(SaveLoadScreenState.focusItem, kItemFirstTab);
  // A click leaves the focus where the pointer is.
  SaveLoadScreenState.focusItem = kItemFirstTab + 3;
  SetSaveLoadPage(2, 0);
  EXPECT_EQ(SaveLoadScreenState.focusItem, kItemFirstTab + 3);
}

}  // namespace
