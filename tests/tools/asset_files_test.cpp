#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/png_file.h"
#include "platform/files/zel_reader.h"
#include "platform/files/zel_writer.h"
#include "platform/files/arc_archive.h"
#include "platform/files/arc_writer.h"
#include "platform/files/zel_chip_reader.h"
#include "platform/host/host_files.h"

namespace {

class AssetTool : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelt-tool-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE();
  }
  int Run(const std::string& args) {
    std::string cmd = std::string(KELT_ASSET_EXE) + " " + args + " 2>/dev/null";
    return system(cmd.c_str());
  }
  // The exit status and what the command said on standard error.
  int RunSaying(const std::string& args, std::string* said) {
    const int status = system((std::string(KELT_ASSET_EXE) + " " + args + " 2>" + P("said.txt") + " >/dev/null").c_str());
    std::vector<u8> text;
    HostReadFile(P("said.txt"), &text);
    said->assign(text.begin(), text.end());
    return status;
  }
  std::string P(const std::string& name) { return dir_ + "/" + name; }
  // Reads a file by a name of any letter case (an archive keeps one spelling
  // of each extension).
  std::vector<u8> Read(const std::string& name) {
    std::vector<u8> b;
    EXPECT_TRUE(HostReadFile(HostResolvePath(dir_, name), &b)) << name;
    return b;
  }
  std::string dir_;
};

std::vector<u8> Pixels(u32 w, u32 h, int channels, u32 seed) {
  std::vector<u8> px(size_t(w) * h * channels);
  for (size_t i = 0; i < px.size(); ++i) px[i] = u8((i * 13 + seed * 71 + (i / 7) * (i % 5)) & 0xFF);
  return px;
}

TEST_F(AssetTool, PictureRoundTrips) {
  std::vector<u8> rgb = Pixels(33, 17, 3, 1), over = Pixels(5, 4, 3, 2);
  ASSERT_TRUE(WritePngFile(P("base.png"), 3, 33, 17, rgb.data()));
  ASSERT_TRUE(WritePngFile(P("over.png"), 3, 5, 4, over.data()));
  ASSERT_EQ(Run("zel-encode " + P("pic.zel") + " " + P("base.png") + " " + P("over.png") + "@7,-3,key"), 0);
  for (int frame : {1, 2}) {
    ASSERT_EQ(Run("pic-decode " + P("pic.zel") + " " + std::to_string(frame) + " " + P("back.png")), 0);
    u32 w = 0, h = 0;
    std::vector<u8> back;
    ASSERT_TRUE(ReadPngFile(P("back.png"), 3, &w, &h, &back));
    EXPECT_EQ(back, frame == 1 ? rgb : over) << frame;
  }
  // The placement and key reach the frame record.
  SetCurrentFolder(dir_.c_str());
  ZelFrameRecord rec;
  u32 bpp = 0;
  ASSERT_TRUE(ReadZelFrameInfo("pic.zel", nullptr, &rec, &bpp, 2, 1));
  EXPECT_EQ(rec.x, 7);
  EXPECT_EQ(rec.y, -3);
  EXPECT_EQ(rec.greenKey, 1u);
  EXPECT_EQ(bpp, 24u);

  // 8-bit with a palette of the picture's colours.
  std::vector<u8> few(20 * 10 * 3);
  for (size_t i = 0; i < few.size(); ++i) few[i] = u8((i / 3 % 9) * 20);
  ASSERT_TRUE(WritePngFile(P("few.png"), 3, 20, 10, few.data()));
  ASSERT_EQ(Run("zel-encode --8bit " + P("few.zel") + " " + P("few.png")), 0);
  ASSERT_EQ(Run("pic-decode " + P("few.zel") + " 1 " + P("few-back.png")), 0);
  u32 w = 0, h = 0;
  std::vector<u8> back;
  ASSERT_TRUE(ReadPngFile(P("few-back.png"), 3, &w, &h, &back));
  EXPECT_EQ(back, few);
  EXPECT_NE(Run("zel-encode --8bit " + P("many.zel") + " " + P("base.png")), 0);  // too many colours

  // Masks from grey, chips from RGBA, filter files from a 1-bit picture.
  std::vector<u8> grey = Pixels(9, 6, 1, 3), rgba = Pixels(6, 5, 4, 4), bw(11 * 3);
  for (size_t i = 0; i < bw.size(); ++i) bw[i] = (i % 3 == 0 || i == 4) ? 255 : 0;
  ASSERT_TRUE(WritePngFile(P("grey.png"), 1, 9, 6, grey.data()));
  ASSERT_TRUE(WritePngFile(P("rgba.png"), 4, 6, 5, rgba.data()));
  ASSERT_TRUE(WritePngFile(P("bw.png"), 1, 11, 3, bw.data()));
  ASSERT_EQ(Run("msk-encode " + P("m.msk") + " " + P("grey.png")), 0);
  ASSERT_EQ(Run("pic-decode --indices " + P("m.msk") + " 1 " + P("m.png")), 0);
  ASSERT_TRUE(ReadPngFile(P("m.png"), 1, &w, &h, &back));
  EXPECT_EQ(back, grey);
  ASSERT_EQ(Run("zom-encode " + P("c.zom") + " " + P("rgba.png")), 0);
  ASSERT_EQ(Run("pic-decode " + P("c.zom") + " 1 " + P("c.png")), 0);
  ASSERT_TRUE(ReadPngFile(P("c.png"), 4, &w, &h, &back));
  EXPECT_EQ(back, rgba);
  ASSERT_EQ(Run("fil-encode " + P("f.fil") + " " + P("bw.png")), 0);
  ASSERT_EQ(Run("fil-decode " + P("f.fil") + " " + P("f.png")), 0);
  ASSERT_TRUE(ReadPngFile(P("f.png"), 1, &w, &h, &back));
  EXPECT_EQ(back, bw);
  EXPECT_NE(Run("pic-decode " + P("pic.zel") + " 3 " + P("x.png")), 0);
  SetCurrentFolder(nullptr);
}

TEST_F(AssetTool, ArchivesPackListAndExtract) {
  std::vector<std::string> names = {"b.ZEL", "a.zel", "Music.ogg", "readme", "c.Zel"};
  std::string files;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string data = "content of " + names[i] + std::string(i * 100, char('0' + i));
    ASSERT_TRUE(HostWriteFileAtomic(P(names[i]), data.data(), data.size()));
    files += " " + P(names[i]);
  }
  ASSERT_EQ(Run("arc-pack " + P("T.ARC") + files), 0);
  ASSERT_EQ(Run("arc-list " + P("T.ARC") + " > " + P("list.txt")), 0);
  std::vector<u8> list = Read("list.txt");
  std::string text(list.begin(), list.end());
  for (const std::string& n : names) EXPECT_NE(text.find(n.substr(0, n.find('.'))), std::string::npos) << n;
  ASSERT_EQ(Run("arc-extract " + P("T.ARC") + " " + P("out")), 0);
  SetCurrentFolder(dir_.c_str());
  for (const std::string& n : names) {
    EXPECT_EQ(Read(n), Read("out/" + n)) << n;
    // The game finds every entry by any letter case.
    std::string upper = n;
    for (char& c : upper) c = char(toupper(c));
    ArcStream s;
    ArcOpenEntry("t.arc", &s, upper.c_str(), nullptr);
    ASSERT_NE(s.file, nullptr) << n;
    EXPECT_EQ(s.size, Read(n).size());
    ArcCloseEntry(&s);
  }
  SetCurrentFolder(nullptr);
  ASSERT_EQ(Run("arc-extract " + P("T.ARC") + " " + P("one") + " A.ZEL"), 0);
  EXPECT_EQ(Read("one/a.zel"), Read("a.zel"));
  EXPECT_NE(Run("arc-extract " + P("T.ARC") + " " + P("one") + " none.zel"), 0);
  // Two files that differ only in letter case are one entry.
  ASSERT_TRUE(HostWriteFileAtomic(P("A.ZEL"), "x", 1));
  EXPECT_NE(Run("arc-pack " + P("U.ARC") + " " + P("a.zel") + " " + P("A.ZEL")), 0);
  EXPECT_NE(Run("arc-list " + P("missing.arc")), 0);
}

// A PNG of a header and no pixels: enough for a reader to see the size.
std::vector<u8> PngHeaderOnly(u32 w, u32 h) {
  std::vector<u8> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&png](std::vector<u8> typeAndData) {
    u32 n = u32(typeAndData.size() - 4);
    for (int k = 3; k >= 0; --k) png.push_back(u8(n >> (8 * k)));
    png.insert(png.end(), typeAndData.begin(), typeAndData.end());
    uLong crc = crc32(0, typeAndData.data(), uInt(typeAndData.size()));
    for (int k = 3; k >= 0; --k) png.push_back(u8(crc >> (8 * k)));
  };
  chunk({'I', 'H', 'D', 'R', u8(w >> 24), u8(w >> 16), u8(w >> 8), u8(w), u8(h >> 24), u8(h >> 16), u8(h >> 8), u8(h),
         8, 0, 0, 0, 0});
  chunk({'I', 'D', 'A', 'T'});
  chunk({'I', 'E', 'N', 'D'});
  return png;
}

// The encoder refuses what the engine's readers refuse, and every refusal
// says why; numbers on the command line are read strictly.
TEST_F(AssetTool, BadPicturesAndArgumentsAreRefusedWithTheReason) {
  std::vector<u8> huge = PngHeaderOnly(16384, 16384);
  ASSERT_TRUE(HostWriteFileAtomic(P("huge.png"), huge.data(), huge.size()));
  ASSERT_TRUE(HostWriteFileAtomic(P("text.png"), "just text, no picture", 21));
  ASSERT_EQ(mkfifo(P("fifo.png").c_str(), 0600), 0);
  std::vector<u8> px = Pixels(4, 4, 3, 1);
  ASSERT_TRUE(WritePngFile(P("ok.png"), 3, 4, 4, px.data()));
  struct Case {
    std::string args;
    const char* says;  // in the error output
  } cases[] = {
      {"zel-encode " + P("o.zel") + " " + P("huge.png"), "too large: 16384 x 16384"},
      {"zel-encode " + P("o.zel") + " " + P("text.png"), "not a PNG"},
      {"zel-encode " + P("o.zel") + " " + P("missing.png"), "cannot open: No such file"},
      {"zel-encode " + P("o.zel") + " " + P("fifo.png"), "cannot open: not a regular file"},
      {"zel-encode " + P("o.zel") + " " + P("ok.png") + "@1x,2", "bad frame argument"},
      {"zel-encode " + P("o.zel") + " " + P("ok.png") + "@1,2,3", "bad frame argument"},
      {"zel-encode " + P("o.zel") + " " + P("ok.png") + "@99999999999,2", "bad frame argument"},
      {"pic-decode " + P("o.zel") + " abc " + P("back.png"), "bad frame number abc"},
      {"pic-decode " + P("o.zel") + " 0 " + P("back.png"), "bad frame number 0"},
  };
  for (const Case& c : cases) {
    std::string cmd = std::string(KELT_ASSET_EXE) + " " + c.args + " 2>" + P("err.txt");
    EXPECT_NE(system(cmd.c_str()), 0) << c.args;
    std::vector<u8> err = Read("err.txt");
    EXPECT_NE(std::string(err.begin(), err.end()).find(c.says), std::string::npos)
        << c.args << ": " << std::string(err.begin(), err.end());
  }
  EXPECT_FALSE(HostFileExists(P("o.zel")));
}

// A damaged or hostile archive: names are listed with control bytes escaped;
// extraction skips (and names) what cannot be a file name and goes on.
TEST_F(AssetTool, ArchiveNamesAreShownSafelyAndBadOnesSkipped) {
  std::vector<u8> arc;
  std::string error;
  ASSERT_TRUE(ArcBuild({{std::string("a\x1b[2J.ZEL"), {1}}, {"good.ZEL", {2}}, {"zz.ZEL", {3}}}, &arc, &error))
      << error;
  // Layout: count, one group record, entries of 21 bytes sorted by name.
  arc[16 + 2 * 21] = 0;  // "zz": an empty name
  ASSERT_TRUE(HostWriteFileAtomic(P("B.ARC"), arc.data(), arc.size()));
  ASSERT_EQ(Run("arc-list " + P("B.ARC") + " > " + P("list.txt")), 0);
  std::vector<u8> list = Read("list.txt");
  std::string text(list.begin(), list.end());
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no raw control byte reaches the terminal";
  EXPECT_NE(text.find("a\\x1b[2J.ZEL"), std::string::npos) << text;
  EXPECT_NE(Run("arc-extract " + P("B.ARC") + " " + P("out")), 0) << "skipped entries are an error";
  EXPECT_EQ(Read("out/good.ZEL"), std::vector<u8>{2}) << "the good entry is written all the same";
  EXPECT_EQ(HostListDir(P("out")).size(), 1u);
}

// Every command that cannot read or make a file says which and why.
TEST_F(AssetTool, FailuresSayWhy) {
  ASSERT_TRUE(HostWriteFileAtomic(P("short.zsr"), "zs", 2));
  ASSERT_TRUE(HostMakeDir(P("folder")));
  const struct {
    std::string args;
    const char* reason;
  } cases[] = {
      {"arc-list " + P("missing.arc"), "no such file"},
      {"arc-pack " + P("o.arc") + " " + P("folder"), "a folder"},
      {"pic-decode " + P("missing.zel") + " 1 " + P("o.png"), "no such file"},
      {"fil-decode " + P("folder") + " " + P("o.png"), "a folder"},
      {"script-asm " + P("missing.kss") + " " + P("o.zsr"), "no such file"},
      {"script-dis " + P("missing.zsr"), "no such file"},
      {"script-dis " + P("short.zsr"), "not a script file"},
      {"pan-table " + P("pan.dat") + " " + P("missing.txt"), "no such file"},
      {"tips-build " + P("tips.dat") + " " + P("missing.txt"), "no such file"},
      {"anm-encode " + P("none/o.anm") + " lamp 1,100", "No such file"},
      {"demo-window /proc/no-such/folder", "no such file"},
  };
  for (const auto& c : cases) {
    std::string said;
    EXPECT_NE(RunSaying(c.args, &said), 0) << c.args;
    EXPECT_NE(said.find(c.reason), std::string::npos) << c.args << ": " << said;
  }
}

// The sample story's characters are whole from the neck to the hem: down the
// middle of each figure the mask is opaque, so nothing behind them shows
// through (Mina's bodice and skirt once met in a transparent row at her waist).
TEST_F(AssetTool, StageCharactersAreOpaqueDownTheirMiddle) {
  ASSERT_EQ(Run("demo-stage " + P("stage")), 0);
  for (const char* name : {"mina", "touya"}) {
    u32 w = 0, h = 0;
    std::vector<u8> mask;
    std::string why;
    ASSERT_TRUE(ReadPngFile(P(std::string("stage/") + name + ".msk.png"), 1, &w, &h, &mask, &why)) << why;
    ASSERT_EQ(w, 320u);
    for (u32 y = 180; y < 530; ++y)
      for (u32 x : {150u, 160u, 170u}) ASSERT_EQ(mask[size_t(y) * w + x], 255) << name << " at " << x << "," << y;
  }
}

// A loose file as a whole entry for the picture readers' stream functions.
bool OpenWhole(const std::string& path, ArcStream* s) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fseek(f, 0, SEEK_END);
  *s = ArcStream{u32(ftell(f)), f, 0};
  return true;
}

// The chip form of every yes/no question is the flat one: each of its five
// frames has the flat frame's size and place, its colours, and the frame's
// mask as its alpha; the veil under it is a half-transparent chip a whole
// tile in size.
TEST_F(AssetTool, ChipQuestionsCarryTheFlatQuestionsPicturesMasksAndPlaces) {
  ASSERT_EQ(Run("demo-dialogs " + P("d")), 0);
  ASSERT_EQ(Run("demo-chips " + P("d")), 0);
  const u32 argb[4] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  for (int kind = 1; kind <= 7; ++kind) {
    const std::string flat = P("d/yesno" + std::to_string(kind)), chip = P("d/YesNo" + std::to_string(kind) + ".zom");
    ZelFile zf;
    ArcStream chipStream;
    ASSERT_TRUE(OpenWhole(chip, &chipStream)) << chip;
    OpenZelStream(&zf, &chipStream);
    ASSERT_EQ(zf.error, 0) << chip;
    ASSERT_EQ(zf.frameCount, 5) << chip;
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(chip + " frame " + std::to_string(k));
      ZelFrameRecord rec{}, maskRec{};
      u32 bits = 0;
      ArcStream picture, mask;
      ASSERT_TRUE(OpenWhole(flat + ".zel", &picture));
      ASSERT_TRUE(OpenWhole(flat + ".msk", &mask));
      ASSERT_TRUE(ReadZelFrameInfoStream(&picture, &rec, &bits, k));
      const ZelFrameRecord& got = zf.records[k - 1];
      EXPECT_EQ(got.width, rec.width);
      EXPECT_EQ(got.height, rec.height);
      EXPECT_EQ(got.x, rec.x);
      EXPECT_EQ(got.y, rec.y);
      const size_t n = size_t(rec.width) * rec.height;
      std::vector<u8> bgr(n * 3), alpha(n), chipPixels(n * 4);
      ASSERT_TRUE(DecodeZelImageStream(&picture, &rec, bgr.data(), bgr.size(), k, 0));
      ASSERT_TRUE(ReadZelMaskPlaneStream(&mask, &maskRec, alpha.data(), alpha.size(), k, 0));
      ArcCloseEntry(&picture);
      ArcCloseEntry(&mask);
      ASSERT_TRUE(DecodeZelFrame(&zf, u32(k - 1), argb, chipPixels.data(), i32(rec.width * 4), chipPixels.size(),
                                 nullptr, 32));
      for (size_t i = 0; i < n; i += 97) {
        const u32 px = reinterpret_cast<const u32*>(chipPixels.data())[i];
        ASSERT_EQ(px >> 24, alpha[i]) << "pixel " << i;
        ASSERT_EQ((px >> 16) & 0xFF, bgr[2 * n + i]) << "pixel " << i;
        ASSERT_EQ(px & 0xFF, bgr[i]) << "pixel " << i;
      }
    }
    CloseZelFile(&zf);
  }
  ZelFile veil;
  ArcStream veilStream;
  ASSERT_TRUE(OpenWhole(P("d/tdfilt.zom"), &veilStream));
  OpenZelStream(&veil, &veilStream);
  ASSERT_EQ(veil.error, 0);
  EXPECT_EQ(veil.frameCount, 1);
  // The box's code stretches the veil's first 256x256 tile over the whole
  // screen: a smaller veil would shade only its corner of it.
  EXPECT_EQ(veil.records[0].width, 256u);
  EXPECT_EQ(veil.records[0].height, 256u);
  CloseZelFile(&veil);
}

}  // namespace
