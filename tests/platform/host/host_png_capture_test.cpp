/*
 * Checks pictures on their way to disk and back: RGB bytes through the PNG writer and reader, and
 * captured frames that HostCaptureWriteRows pulls from a callback and stores as PNG or PPM. A list
 * of frame numbers and a folder, given to HostCaptureConfigure, decides which frames are wanted
 * and where they go. That list and the PPM switch outlast a single call, so the tests put both
 * back when they are done.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host_capture.h"
#include "platform/host/host_files.h"
#include "platform/host/host_png.h"

namespace {

// A frame in memory, read a band of rows at a time; failAt: the first row
// that cannot be read, or -1.
struct Reader {
  const u32* pixels;
  i32 width;
  i32 failAt;
  static bool Read(void* context, i32 top, i32 rows, u32* out, i32 pitchBytes) {
    const auto* r = static_cast<const Reader*>(context);
    // The whole band fails if it contains the bad row. With failAt 20 and bands of 16, rows 0 to
    // 15 are delivered and the band starting at 16 is refused.
    if (r->failAt >= top && r->failAt < top + rows) return false;
    // The source rows lie close together, width pixels each, while the output rows are pitchBytes
    // apart, so each row is copied on its own.
    for (i32 y = 0; y < rows; ++y)
      memcpy(reinterpret_cast<u8*>(out) + size_t(y) * size_t(pitchBytes), r->pixels + size_t(top + y) * size_t(r->width),
             size_t(r->width) * 4);
    return true;
  }
};


// Gives each test a new folder under /tmp and empties it afterwards, whether or not the test
// passed.
class HostPictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/kelt_png_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    for (const std::string& name : HostListDir(dir_)) remove((dir_ + "/" + name).c_str());
    // rmdir takes only an empty folder, so a test that writes into frames has to delete its
    // pictures itself.
    rmdir((dir_ + "/frames").c_str());
    for (const std::string& name : HostListDir(dir_)) remove((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
    HostCaptureConfigure(nullptr);
  }
  std::string dir_;
};

TEST_F(HostPictureFiles, PngRoundTripAndDamage) {
  const int w = 5, h = 3;
  std::vector<u8> rgb(w * h * 3);
  // The 45 bytes all differ, since 17 is odd and the products wrap at 256 (16 * 17 = 272 gives
  // 16). A swapped channel or shifted row would therefore show.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = u8(i * 17);
  std::string path = dir_ + "/a.png";
  ASSERT_EQ(HostWritePngRgb(path.c_str(), rgb.data(), w, h, w * 3), 1);
  std::vector<u8> back;
  i32 bw = 0, bh = 0;
  ASSERT_EQ(HostReadPngRgb(path.c_str(), &back, &bw, &bh), 1);
  EXPECT_EQ(bw, w);
  EXPECT_EQ(bh, h);
  EXPECT_EQ(back, rgb);

  // Cut short, or not a PNG at all: refused, never a crash.
  std::vector<u8> bytes;
  ASSERT_TRUE(HostReadFile(path, &bytes));
  // Eight bytes are the PNG signature alone, 30 end inside the header chunk, and the last cut
  // removes the 12-byte end chunk with 8 bytes before it.
  for (size_t keep : {size_t(8), size_t(30), bytes.size() - 20}) {
    std::string cut = dir_ + "/cut.png";
    ASSERT_TRUE(HostWriteFileAtomic(cut, bytes.data(), keep));
    EXPECT_EQ(HostReadPngRgb(cut.c_str(), &back, &bw, &bh), 0) << keep;
  }
  EXPECT_EQ(HostReadPngRgb((dir_ + "/missing.png").c_str(), &back, &bw, &bh), 0);
  // The PNG writer does not make missing folders; the capture calls do, as the test of a new
  // folder shows.
  EXPECT_EQ(HostWritePngRgb((dir_ + "/no/such/dir.png").c_str(), rgb.data(), w, h, w * 3), 0);
}

TEST(HostCapture, FrameLists) {
  struct Case {
    const char* spec;
    int ok;
    std::vector<u32> wanted, notWanted;
  };
  const Case cases[] = {
      {"1,5,10-12:/tmp/x", 1, {1, 5, 10, 11, 12}, {0, 2, 9, 13}},
      {"7:/tmp/x", 1, {7}, {6, 8}},
      {"", 0, {}, {1}},
      {"1,2", 0, {}, {1, 2}},        // no folder
      {"1,2:", 0, {}, {1}},          // empty folder
      {"a:/tmp/x", 0, {}, {1}},
      {"5-3:/tmp/x", 0, {}, {3, 4, 5}},
      {"1,,2:/tmp/x", 0, {}, {1}},
      {"99999999999:/tmp/x", 0, {}, {1}},
  };
  // A fault spoils the whole list: in 1,,2 even frame 1 is not taken, and 5-3 is not read
  // backwards. 99999999999 is beyond the 4294967295 a u32 can hold.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(HostCaptureConfigure(c.spec), c.ok);
    for (u32 f : c.wanted) EXPECT_EQ(HostCaptureWanted(f), 1) << f;
    for (u32 f : c.notWanted) EXPECT_EQ(HostCaptureWanted(f), 0) << f;
  }
  HostCaptureConfigure(nullptr);
}

TEST_F(HostPictureFiles, CaptureWritesIntoANewFolder) {
  std::string spec = "3:" + dir_ + "/frames";
  ASSERT_EQ(HostCaptureConfigure(spec.c_str()), 1);
  // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x00FF8000 is stored as FF 80
  // 00.
  const u32 pixels[2] = {0x00FF8000, 0x00010203};
  Reader two{pixels, 2, -1};
  ASSERT_EQ(HostCaptureWriteRows(3, 2, 1, Reader::Read, &two), 1);
  char path[512];
  HostCapturePath(3, path, sizeof path);
  EXPECT_EQ(std::string(path), dir_ + "/frames/frame_000003.png");
  std::vector<u8> rgb;
  i32 w = 0, h = 0;
  ASSERT_EQ(HostReadPngRgb(path, &rgb, &w, &h), 1);
  EXPECT_EQ(rgb, (std::vector<u8>{0xFF, 0x80, 0x00, 0x01, 0x02, 0x03}));
  remove(path);

  // The uncompressed form holds the same pixels after its header.
  HostCaptureSetPpm(true);
  ASSERT_EQ(HostCaptureWriteRows(3, 2, 1, Reader::Read, &two), 1);
  // The path is asked for while PPM is still on, because its extension follows that setting.
  HostCapturePath(3, path, sizeof path);
  HostCaptureSetPpm(false);
  EXPECT_EQ(std::string(path), dir_ + "/frames/frame_000003.ppm");
  std::vector<u8> bytes;
  ASSERT_TRUE(HostReadFile(path, &bytes));
  const std::string head = "P6\n2 1\n255\n";
  ASSERT_EQ(bytes.size(), head.size() + 6);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(head.size())), head);
  EXPECT_EQ(std::vector<u8>(bytes.begin() + long(head.size()), bytes.end()),
            (std::vector<u8>{0xFF, 0x80, 0x00, 0x01, 0x02, 0x03}));
  remove(path);
}

// Frames are read and written a band of rows at a time: every row lands in
// its place whatever the bands' edges, and a frame that cannot be read whole
// leaves no file behind, not even a partial one.
TEST_F(HostPictureFiles, CaptureReadInBands) {
  constexpr i32 kW = 3, kH = 37;  // bands of 16 rows: two whole and a part
  std::vector<u32> frame(size_t(kW) * kH);
  // The top byte AB must not reach the picture. The largest product, 109 * 0x010305, stays below
  // 24 bits, so it leaves that byte alone.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xAB000000u | u32(i * 0x010305u);
  std::vector<u8> rgb;
  for (u32 v : frame) rgb.insert(rgb.end(), {u8(v >> 16), u8(v >> 8), u8(v)});
  const std::string spec = "7:" + dir_;
  ASSERT_EQ(HostCaptureConfigure(spec.c_str()), 1);
  char path[512];
  for (bool ppm : {true, false}) {
    SCOPED_TRACE(ppm ? "ppm" : "png");
    HostCaptureSetPpm(ppm);
    HostCapturePath(7, path, sizeof path);
    Reader good{frame.data(), kW, -1};
    ASSERT_EQ(HostCaptureWriteRows(7, kW, kH, Reader::Read, &good), 1);
    std::vector<u8> got;
    if (ppm) {
      ASSERT_TRUE(HostReadFile(path, &got));
      const std::string head = "P6\n3 37\n255\n";
      ASSERT_EQ(got.size(), head.size() + rgb.size());
      got.erase(got.begin(), got.begin() + long(head.size()));
    } else {
      i32 w = 0, h = 0;
      ASSERT_EQ(HostReadPngRgb(path, &got, &w, &h), 1);
      EXPECT_TRUE(w == kW && h == kH);
    }
    EXPECT_EQ(got, rgb);
    remove(path);
    // One failure in each band: the very first row, a row in the middle band, and the last row of
    // the short one, when 32 rows have already been delivered.
    for (i32 failAt : {0, 20, 36}) {
      Reader bad{frame.data(), kW, failAt};
      EXPECT_EQ(HostCaptureWriteRows(7, kW, kH, Reader::Read, &bad), 0) << failAt;
      // The good picture was deleted above, so any entry left here comes from the failed write.
      EXPECT_EQ(HostListDir(dir_).size(), 0u) << failAt;
    }
  }
  HostCaptureSetPpm(false);
  // Read would dereference the null context, so a width of zero has to be refused before the
  // callback is called.
  EXPECT_EQ(HostCaptureWriteRows(7, 0, kH, Reader::Read, nullptr), 0);
  EXPECT_EQ(HostCaptureWriteRows(7, kW, kH, nullptr, nullptr), 0);
}

}  // namespace
