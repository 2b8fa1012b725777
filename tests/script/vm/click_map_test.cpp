// Click maps: the table and its mask as loose files, the hit test with the
// regions' variables, the focus moves on the grid, the refusals of damaged
// files, and the check of a block from a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/files/arc_writer.h"
#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"
#include "script/vm/click_map.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"

namespace {

constexpr u32 kMaskW = 40, kMaskH = 20;

// A 40x20 mask: region 1 on the left half, region 2 on the right half, a
// strip of region 3 along the bottom rows.
std::vector<u8> MaskIds() {
  std::vector<u8> ids(kMaskW * kMaskH);
  for (u32 y = 0; y < kMaskH; ++y)
    for (u32 x = 0; x < kMaskW; ++x) ids[y * kMaskW + x] = y >= 18 ? 3 : x < 20 ? 1 : 2;
  return ids;
}

class ClickMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelt_clickmap_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    SetCurrentFolder(dir_.c_str());
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir_.c_str());
    GameSettings.InstallType = 2;
    memset(ScriptVariables, 0, sizeof ScriptVariables);
    FreeClickMap();
    WriteMask("regions.msk", 8);
    table_ = ClickMapFile{};
    std::strcpy(table_.maskName, "regions");
    table_.regionVar[0] = 100;
    table_.regionVar[1] = 101;
    table_.regionVar[2] = 102;
    WriteTable("map.tbl", BuildClickMapFile(table_));
    ScriptVariables[100] = ScriptVariables[101] = ScriptVariables[102] = 1;
  }
  void TearDown() override {
    FreeClickMap();
    SetCurrentFolder(nullptr);
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)system(cmd.c_str());
  }
  void WriteMask(const char* name, u16 bits) {
    std::vector<u8> bytes;
    std::string error;
    const std::vector<u8> ids = MaskIds();
    std::vector<u8> planes = bits == 8 ? ids : std::vector<u8>(ids.size() * 3, 7);
    ZelWriteFrame f{kMaskW, kMaskH, 0, 0, 0, planes, bits == 8 ? GreyPalette() : std::vector<u8>{}};
    ASSERT_TRUE(ZelBuild("ZELF", bits, {f}, &bytes, &error)) << error;
    WriteTable(name, bytes);
  }
  // Every file goes into the picture archive, where the game looks for them.
  void WriteTable(const char* name, const std::vector<u8>& bytes) {
    for (ArcInputEntry& e : entries_)
      if (e.name == name) e.data = bytes;
    if (std::none_of(entries_.begin(), entries_.end(), [&](const ArcInputEntry& e) { return e.name == name; }))
      entries_.push_back(ArcInputEntry{name, bytes});
    std::vector<u8> arc;
    std::string error;
    ASSERT_TRUE(ArcBuild(entries_, &arc, &error)) << error;
    ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/CHIP.ARC", arc.data(), arc.size()));
  }
  std::vector<ArcInputEntry> entries_;
  std::string dir_;
  ClickMapFile table_;
};

// The mask names the region under a point; a region whose variable is 0, or
// whose variable lies outside the script variables, hits nothing, and so do
// points outside the mask.
TEST_F(ClickMapTest, HitTestFollowsTheMaskAndTheRegionVariables) {
  table_.regionVar[2] = 3000;  // outside 0-2999: the region is never enabled
  WriteTable("map.tbl", BuildClickMapFile(table_));
  ASSERT_EQ(LoadClickMap("map.tbl", "CHIP.ARC"), 1);
  EXPECT_EQ(ClickMap.maskWidth, kMaskW);
  EXPECT_EQ(std::string(ClickMap.fileName), "map.tbl");
  struct Case {
    i32 x, y, region;
  };
  const Case cases[] = {{0, 0, 1},   {19, 17, 1}, {20, 0, 2}, {39, 17, 2}, {5, 19, 0},
                        {-1, 0, 0},  {0, -1, 0},  {40, 0, 0}, {0, 20, 0}};
  for (const Case& c : cases) EXPECT_EQ(ClickMapHitTest(c.x, c.y), c.region) << c.x << "," << c.y;
  ScriptVariables[101] = 0;
  EXPECT_EQ(ClickMapHitTest(30, 5), 0);
  // The input handlers: hover, click, cancel.
  ClickMapHover(30, 5);
  EXPECT_EQ(ClickMap.current, 0);
  ClickMapHover(3, 3);
  EXPECT_EQ(ClickMap.current, 1);
  ClickMapSetButton(1);
  EXPECT_EQ(ClickMap.chosen, 1);
  ClickMapSetButton(-1);
  EXPECT_EQ(ClickMap.chosen, -1);
  FreeClickMap();
  EXPECT_EQ(ClickMapLoaded(), 0);
  EXPECT_EQ(ClickMapHitTest(3, 3), 0);
}

// Focus moves over a grid, each a table of (start region, move, new region, row, column).
TEST_F(ClickMapTest, FocusMovesOverTheGrid) {
  // Row 2: regions 1 at column 3 and 2 at column 10; region 1 also covers
  // column 4. Row 6: region 3 at column 0. Row 9: region 4 (disabled) at column 3.
  table_.grid[2][3] = table_.grid[2][4] = 1;
  table_.grid[2][10] = 2;
  table_.grid[6][0] = 3;
  table_.grid[9][3] = 4;
  table_.regionVar[3] = 103;  // stays 0: disabled
  WriteTable("map.tbl", BuildClickMapFile(table_));
  ASSERT_EQ(LoadClickMap("map.tbl", "CHIP.ARC"), 1);

  EXPECT_EQ(FocusClickMapFirst(), 1);
  EXPECT_EQ(ClickMap.focusRow, 2u);
  EXPECT_EQ(ClickMap.focusColumn, 3u);
  struct Move {
    const char* what;
    u32 bits;
    i16 current;  // after the move
    u32 row, column;
  };
  // From region 1 at (2, 3): right skips the rest of region 1 and reaches 2;
  // down from column 10 finds no cell below in the column and searches the
  // rows below right to left, finding 3; down again has nothing below (the
  // disabled 4 is no candidate) and stays; up from column 0 goes back to row
  // 2 searching left to right; left from region 1 at column 3 finds nothing
  // to the left and nothing above, so it stays.
  const Move moves[] = {
      {"right", 8, 2, 2, 10}, {"down", 2, 3, 6, 0}, {"down again", 2, 3, 6, 0},
      {"up", 1, 1, 2, 3},     {"left", 4, 1, 2, 3},
  };
  ClickMap.current = 1;
  for (const Move& m : moves) {
    ClickMapMoveFocus(m.bits);
    EXPECT_EQ(ClickMap.current, m.current) << m.what;
    EXPECT_EQ(ClickMap.focusRow, m.row) << m.what;
    EXPECT_EQ(ClickMap.focusColumn, m.column) << m.what;
  }
  // Up from row 0 returns the region at the focus cell without moving.
  ClickMap.focusRow = 0;
  ClickMap.focusColumn = 5;
  EXPECT_EQ(MoveClickMapFocusUp(), 0);
  EXPECT_EQ(ClickMap.focusRow, 0u);
  // With nothing current, a move starts at the first region.
  ClickMap.current = 0;
  EXPECT_EQ(MoveClickMapFocusDown(), 1);
  // With no region enabled the first focus is (0, 0) and nothing.
  ScriptVariables[100] = ScriptVariables[101] = ScriptVariables[102] = 0;
  EXPECT_EQ(FocusClickMapFirst(), 0);
  EXPECT_EQ(ClickMap.focusRow + ClickMap.focusColumn, 0u);
}

// Damaged or missing files load nothing and leave no map.
TEST_F(ClickMapTest, DamagedFilesAreRefused) {
  std::vector<u8> good = BuildClickMapFile(table_);
  WriteTable("short.tbl", std::vector<u8>(good.begin(), good.end() - 1));
  std::vector<u8> noNul = good;
  memset(noNul.data() + 4, 'a', kClickMapMaskNameBytes);
  WriteTable("nonul.tbl", noNul);
  ClickMapFile other = table_;
  std::strcpy(other.maskName, "wide");
  WriteTable("wide.tbl", BuildClickMapFile(other));
  WriteMask("wide.msk", 24);  // a picture, not an 8-bit mask
  std::strcpy(other.maskName, "absent");
  WriteTable("absent.tbl", BuildClickMapFile(other));
  // A name that does not fit the record's 18 bytes is refused before any file is opened.
  const char* names[] = {"short.tbl", "nonul.tbl", "wide.tbl", "absent.tbl", "missing.tbl",
                         "name_of_18_bytes.tbl"};
  for (const char* name : names) {
    EXPECT_EQ(LoadClickMap(name, "CHIP.ARC"), 0) << name;
    EXPECT_EQ(ClickMapLoaded(), 0) << name;
  }
  // A good load after the failures works.
  EXPECT_EQ(LoadClickMap("map.tbl", "CHIP.ARC"), 1);
}

// A block from a save is checked, and its mask loaded again, before it is used.
TEST_F(ClickMapTest, SavedBlockIsCheckedAndItsMaskReloaded) {
  ASSERT_EQ(LoadClickMap("map.tbl", "CHIP.ARC"), 1);
  ClickMap.focusRow = 4;
  ClickMap.current = 2;
  const ClickMapBlock saved = ClickMap;
  EXPECT_EQ(ValidateClickMap(saved), 1);
  struct Damage {
    const char* what;
    void (*apply)(ClickMapBlock*);
  };
  const Damage cases[] = {
      {"focus row", [](ClickMapBlock* b) { b->focusRow = 25; }},
      {"focus column", [](ClickMapBlock* b) { b->focusColumn = 16; }},
      {"name without NUL", [](ClickMapBlock* b) { memset(b->fileName, 'a', sizeof b->fileName); }},
      {"loaded flag", [](ClickMapBlock* b) { b->loaded = 2; }},
      {"button value", [](ClickMapBlock* b) { b->chosen = 9; }},
  };
  for (const Damage& d : cases) {
    ClickMapBlock b = saved;
    d.apply(&b);
    EXPECT_EQ(ValidateClickMap(b), 0) << d.what;
  }
  // The restore reloads the mask; a mask of another size than the saved one is refused.
  FreeClickMap();
  ClickMap = saved;
  ASSERT_EQ(RestoreClickMap(), 1);
  EXPECT_EQ(ClickMap.focusRow, 4u);
  EXPECT_EQ(ClickMapHitTest(25, 2), 2);
  ClickMap = saved;
  ClickMap.maskWidth = 41;
  EXPECT_EQ(RestoreClickMap(), 0);
  EXPECT_EQ(ClickMapLoaded(), 0);
}

}  // namespace
