/*
 * Tests the glossary format both ways: BuildTips packs a small sample into bytes, ParseTips turns
 * those bytes into a TipsFile, and the lookup functions are then asked about it. The damage cases
 * patch single fields of the good sample, so their offsets depend on the layout of text area,
 * group lists, two per-keyword tables and a closing text size. Loading from disk goes through the
 * global GameSettings.InstallDir, which that test sets and clears itself.
 */
#include "screens/tips_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/user_settings.h"
#include "support/temp_xdg.h"

namespace {

// Three keywords; 7 is listed in two groups, 9 in none.
std::vector<u8> SampleFile() {
  const std::vector<TipsKeyword> keywords = {
      {5, "bell", {"page one", "page two"}}, {7, "hill", {"only page"}}, {9, "unlisted", {"x"}}};
  std::vector<u32> groups[kTipGroups];
  groups[0] = {5, 7};
  groups[3] = {7};
  std::vector<u8> file;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal gtest assertion returns nothing and cannot be used
  // in a function that returns a value.
  EXPECT_TRUE(BuildTips(keywords, groups, &file, &error)) << error;
  return file;
}

// Overwrites four bytes in place, lowest byte first whatever the host's order: 257 becomes 01 01
// 00 00. The vector must already reach at + 4.
void PutU32(std::vector<u8>* f, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) (*f)[at + size_t(i)] = u8(v >> (8 * i));
}
u32 GetU32(const std::vector<u8>& f, size_t at) {
  return u32(f[at]) | u32(f[at + 1]) << 8 | u32(f[at + 2]) << 16 | u32(f[at + 3]) << 24;
}

bool IsEmpty(const TipsFile& t) {
  for (int g = 0; g < kTipGroups; ++g)
    if (t.count[g] || !t.ids[g].empty()) return false;
  return t.text.empty();
}

TEST(Tips, AGoodFileGivesNamesPagesAndPlaces) {
  const std::vector<u8> file = SampleFile();
  TipsFile t;
  ASSERT_EQ(ParseTips(file.data(), file.size(), &t, nullptr), 1);
  EXPECT_EQ(TipGroupCount(&t, 0), 2u);
  EXPECT_EQ(TipGroupCount(&t, 3), 1u);
  EXPECT_EQ(TipGroupCount(&t, 10), 0u);
  EXPECT_EQ(TipGroupCount(&t, -1), 0u);
  EXPECT_STREQ(GetTipString(&t, 0, 0, -1), "bell");
  EXPECT_STREQ(GetTipString(&t, 0, 0, 0), "page one") << "n = 0 is the first page, not the name";
  EXPECT_STREQ(GetTipString(&t, 0, 0, 1), "page two");
  EXPECT_EQ(GetTipString(&t, 0, 0, 2), nullptr) << "no page past the keyword's own";
  EXPECT_EQ(GetTipString(&t, 0, 0, -2), nullptr);
  EXPECT_STREQ(GetTipString(&t, 0, 1, 0), "only page");
  EXPECT_EQ(GetTipString(&t, 0, 2, 0), nullptr);
  EXPECT_EQ(GetTipString(&t, 1, 0, 0), nullptr) << "a group without a list";
  EXPECT_EQ(TipId(&t, 0, 1), 7);
  EXPECT_EQ(TipId(&t, 0, 2), -1);

  i32 g = 0, i = 0;
  FindTip(&t, 7, &g, &i);
  EXPECT_EQ(g, 0) << "the lower-numbered group wins";
  EXPECT_EQ(i, 1);
  // 9 has an entry in the file but no group lists it, so it is as unknown as an id out of range. g
  // and i still hold an earlier answer, so the -1 must really be written on each miss.
  for (i32 id : {9, 0, -1, 257, 999}) {
    FindTip(&t, id, &g, &i);
    EXPECT_EQ(g, -1) << id;
    EXPECT_EQ(i, -1) << id;
    EXPECT_EQ(TipPageCount(&t, id), 0u) << id;
  }
  // The name is not counted as a page.
  EXPECT_EQ(TipPageCount(&t, 5), 2u);
  EXPECT_EQ(GetTipString(nullptr, 0, 0, 0), nullptr);
}

// Every field the reader takes from the file is checked: a damaged file is
// refused whole, says why and leaves the database empty.
TEST(Tips, EveryDamagedFieldIsRefused) {
  const std::vector<u8> good = SampleFile();
  // The text area starts the file, so its size is also the offset of group 0's count; s + 4 is
  // then that group's first id.
  const size_t s = GetU32(good, good.size() - 4);        // text area size
  // Each table holds one u32 for each id from 0 to 256, 2056 bytes for both; page counts follow
  // the offsets, hence the 4 * 257 added below.
  const size_t tables = good.size() - 4 - 2 * 4 * 257;   // the offset table
  struct Case {
    const char* what;
    std::vector<u8> file;
  };
  std::vector<Case> cases;
  cases.push_back({"shorter than the size field", {1, 2, 3}});
  cases.push_back({"empty", {}});
  {
    std::vector<u8> f = good;
    PutU32(&f, f.size() - 4, u32(f.size()));
    cases.push_back({"text area larger than the file", f});
  }
  {
    std::vector<u8> f = good;
    PutU32(&f, f.size() - 4, 0xFFFFFFFFu);
    cases.push_back({"text size near 4 GB", f});
  }
  {
    std::vector<u8> f = good;
    PutU32(&f, s, 0xFFFFFFFFu);
    cases.push_back({"group count near 4 G (no allocation of it)", f});
  }
  {
    std::vector<u8> f = good;
    PutU32(&f, s, 600);
    cases.push_back({"group longer than the file", f});
  }
  {
    std::vector<u8> f = good;
    PutU32(&f, s + 4, 257);
    cases.push_back({"keyword id 257", f});
  }
  {
    std::vector<u8> f = good;
    // Taken as a signed number this id is negative and would slip past a check for the upper limit
    // alone.
    PutU32(&f, s + 4, 0x80000000u);
    cases.push_back({"keyword id with the top bit", f});
  }
  {
    std::vector<u8> f = good;
    f.insert(f.end() - 4, 0);
    cases.push_back({"a byte too many before the size", f});
  }
  {
    std::vector<u8> f = good;
    // Removes the last byte of the page counts; the size field behind it stays intact.
    f.erase(f.end() - 5);
    cases.push_back({"a byte too few", f});
  }
  {
    std::vector<u8> f = good;
    // Offsets run from 0 to s - 1, so s is the first one out of range.
    PutU32(&f, tables + 4 * 5, u32(s));
    cases.push_back({"listed keyword starting at the text's end", f});
  }
  {
    std::vector<u8> f = good;
    // So near the top of 32 bits that adding a small length would wrap round to a low offset.
    PutU32(&f, tables + 4 * 7, 0xFFFFFFF0u);
    cases.push_back({"listed keyword starting far past the text", f});
  }
  {
    std::vector<u8> f = good;
    PutU32(&f, tables + 4 * 257 + 4 * 7, 4);  // four pages need five strings; four follow
    cases.push_back({"pages past the last string", f});
  }
  {
    std::vector<u8> f = good;
    // One more string for the name would wrap this count to 0 in 32 bits.
    PutU32(&f, tables + 4 * 257 + 4 * 5, 0xFFFFFFFFu);
    cases.push_back({"page count near 4 G", f});
  }
  {
    std::vector<u8> f = good;
    f[s - 1] = 'x';  // the last string ("x") loses its end
    // Keyword 7 now starts at the final "x", whose terminator was just overwritten. With its page
    // count set to 0 below, the name is the only string left to fail on.
    PutU32(&f, tables + 4 * 7, u32(s - 2));
    PutU32(&f, tables + 4 * 257 + 4 * 7, 0);
    cases.push_back({"a name that runs to the text's end", f});
  }
  for (const Case& c : cases) {
    TipsFile t;
    std::string why;
    EXPECT_EQ(ParseTips(c.file.data(), c.file.size(), &t, &why), 0) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_TRUE(IsEmpty(t)) << c.what;
    EXPECT_EQ(GetTipString(&t, 0, 0, 0), nullptr) << c.what;
  }
  // Offsets and pages of keywords no group lists are never used, so they
  // may hold anything.
  std::vector<u8> f = good;
  // 200 is in no group, unlike 5 and 7 above, where the same kinds of values are refused.
  PutU32(&f, tables + 4 * 200, 0xFFFFFFFFu);
  PutU32(&f, tables + 4 * 257 + 4 * 200, 0xFFFFFFFFu);
  TipsFile t;
  EXPECT_EQ(ParseTips(f.data(), f.size(), &t, nullptr), 1);
}

TEST(Tips, TheWriterRefusesWhatTheFileCannotHold) {
  std::vector<u32> none[kTipGroups];
  std::vector<u32> unknown[kTipGroups];
  unknown[2] = {4};
  struct Case {
    const char* what;
    std::vector<TipsKeyword> keywords;
    const std::vector<u32>* groups;
  };
  // Each row breaks one rule. The explicit length 3 keeps the NUL and the y in the string; built
  // from the bare literal it would end after x.
  const Case cases[] = {
      {"id 257", {{257, "a", {}}}, none},
      {"id given twice", {{3, "a", {}}, {3, "b", {}}}, none},
      {"a group listing a keyword with no entry", {{3, "a", {}}}, unknown},
      {"a NUL inside a page", {{3, "a", {std::string("x\0y", 3)}}}, none},
  };
  for (const Case& c : cases) {
    std::vector<u8> out;
    std::string error;
    EXPECT_FALSE(BuildTips(c.keywords, c.groups, &out, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// The installation folder's file: missing gives an empty glossary, present
// a full one; a damaged one an empty one.
TEST(Tips, LoadReadsTheInstallationFolder) {
  TempXdgHome home;
  snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", home.root().c_str());
  TipsFile t;
  LoadTips(&t);
  EXPECT_TRUE(IsEmpty(t));
  const std::vector<u8> good = SampleFile();
  WriteTextFile(home.root() + "/tips.dat", std::string(good.begin(), good.end()));
  LoadTips(&t);
  EXPECT_STREQ(GetTipString(&t, 0, 1, 0), "only page");
  // Without its last byte the closing size is read one byte early, which makes it at least 256
  // times too large. t still holds the good glossary here, so the check below also shows that a
  // failed load clears the old contents.
  WriteTextFile(home.root() + "/tips.dat", std::string(good.begin(), good.end() - 1));
  LoadTips(&t);
  EXPECT_TRUE(IsEmpty(t));
  // The setting is global and would otherwise still name the temporary folder in later tests.
  GameSettings.InstallDir[0] = 0;
}

}  // namespace
