/*
 * Checks which archive is chosen for an image or sprite file name. The fixture loads a route table
 * and writes a CHIP+.ARC, and the tests compare the answers for fixed names: a file found in
 * CHIP+.ARC wins, and other names go by their prefix and ending or, for sprites, by their first
 * letter. The route table is global, so it is loaded before each test and cleared after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_fixture.h"
#include "platform/files/image_routing.h"

namespace {

class Routing : public InstallFolder {
 protected:
  void SetUp() override {
    InstallFolder::SetUp();
    const char* table = "# prefix archive\nEVAA LCHIP.ARC\nEVBA lchip2.arc\nEVBB LCHIP2.ARC\nEVBC LCHIP2.ARC\n"
                        "EVCA LCHIP3.ARC\nEVCB LCHIP3.ARC\n";
    // The end pointer stops at the terminating zero, so the file holds the text alone.
    WriteFile("pictroute.txt", std::vector<u8>(table, table + strlen(table)));
    ASSERT_EQ(LoadEventPictureRoutes(), 6);
    // BGSKYL.png has no .zel beside it, so bgskyl.zel resolving to this archive shows that a PNG
    // counts as the picture.
    WriteArchive("CHIP+.ARC", {{"patched.zel", {1}}, {"BGSKYL.png", {2}}, {"face.tbl", {3}}, {"apatch.zel", {4}}});
  }
  void TearDown() override {
    memset(EventPictureRoutes, 0, sizeof EventPictureRoutes);
    InstallFolder::TearDown();
  }
};

TEST_F(Routing, ScreenAndEventPictures) {
  struct Case {
    const char* name;
    const char* archive;
  } cases[] = {
      {"bgroom01l.zel", "LCHIP.ARC"},   {"BGROOM01L.ZEL", "LCHIP.ARC"}, {"bgroom01.zel", "CHIP.ARC"},
      {"bgroom01l.msk", "CHIP.ARC"},    {"evaa01l.zel", "LCHIP.ARC"},   {"EvBb12L.zel", "LCHIP2.ARC"},
      {"evbc1l.zel", "LCHIP2.ARC"},     {"evcb9l.zel", "LCHIP3.ARC"},   {"evdd9l.zel", "CHIP.ARC"},
      {"evaa01.zel", "CHIP.ARC"},       {"patched.zel", "CHIP+.ARC"},   {"bgskyl.zel", "CHIP+.ARC"},
      {"FACE.TBL", "CHIP+.ARC"},        {"face2.tbl", "CHIP.ARC"},      {"noextension", "CHIP.ARC"},
      {"bg.l.zel", "CHIP.ARC"},  // the extension is the text after the first "."
  };
  for (const Case& c : cases) EXPECT_STREQ(ResolveImageArchive(c.name), c.archive) << c.name;
}

TEST_F(Routing, Sprites) {
  struct Case {
    const char* name;
    const char* archive;
  } cases[] = {{"apatch.zel", "CHIP+.ARC"}, {"alice01.zel", "Chip_a.arc"}, {"Bob.zel", "Chip_B.arc"},
               {"bgskyl.zel", "CHIP+.ARC"}, {"face.tbl", "CHIP+.ARC"},    {"", "Chip__.arc"}};
  for (const Case& c : cases) {
    char archive[32];
    ResolveSpriteArchive(c.name, archive, sizeof archive);
    EXPECT_STREQ(archive, c.archive) << c.name;
  }
  char tiny[4];
  // Four bytes hold three characters and the terminator, so Chip_a.arc is cut to Chi.
  ResolveSpriteArchive("alice.zel", tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "Chi");
}

TEST_F(Routing, RouteTableRefusesOtherArchives) {
  const char* text = "EVXX ../../etc/passwd\nTOOLONG LCHIP.ARC\nEVYY LCHIP3.ARC extra\nEVZZ\n";
  // The third line alone is accepted, trailing text and all, and it lands in entry 0 although
  // SetUp had already loaded six routes.
  EXPECT_EQ(ParseEventPictureRoutes(text, strlen(text)), 1);
  EXPECT_STREQ(EventPictureRoutes[0].prefix, "EVYY");
  EXPECT_STREQ(ResolveImageArchive("evxx1l.zel"), "CHIP.ARC");
  EXPECT_STREQ(ResolveImageArchive("evyy1l.zel"), "LCHIP3.ARC");
}

}  // namespace
