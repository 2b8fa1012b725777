/*
 * Builds picture, mask and filter files, stores them in a temporary archive or as loose files, and
 * checks that the readers give back the same data or refuse damaged input. Several tests go
 * through ZelFiles::Decode, which asks for the frame's size first and then decodes into a buffer
 * of that size. Picture planes come back one after the other: blue, green, red. The picture and
 * mask readers count frames from 1, the chip reader from 0. A PNG of the same base name may
 * replace frame 1 unless the caller turns that off.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "platform/files/image_loading.h"
#include "platform/files/lzss.h"
#include "platform/files/png_file.h"
#include "platform/files/png_image.h"
#include "platform/files/zel_chip_reader.h"
#include "platform/files/zel_reader.h"

namespace {

class ZelFiles : public InstallFolder {
 protected:
  std::vector<u8> Decode(const char* name, int frame, int tone, ZelFrameRecord* rec = nullptr,
                         const char* archive = "CHIP.ARC") {
    ZelFrameRecord info;
    u32 bpp = 0;
    if (!ReadZelFrameInfo(name, archive, &info, &bpp, frame, 0)) return {};
    std::vector<u8> planes(size_t(info.width) * info.height * 3);
    ZelFrameRecord got;
    if (!DecodeZelImage(name, archive, &got, planes.data(), planes.size(), frame, tone)) return {};
    if (rec) *rec = got;
    return planes;
  }
};

// An RGB picture of w x h as PNG bytes, with its planes B, G, R beside it.
std::vector<u8> RgbPng(u32 w, u32 h, u8 base, std::vector<u8>* planes) {
  std::vector<u8> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = u8(base + i * 7);
  *planes = PlanesFromRgb(rgb.data(), w, h);
  std::vector<u8> png;
  EXPECT_TRUE(EncodePng(3, w, h, rgb.data(), &png));
  return png;
}

TEST_F(ZelFiles, PngStandsInForFrameOneOnly) {
  ZelWriteFrame f1 = Frame24(4, 2, 1), f2 = Frame24(2, 2, 2, 5, 6, 1);
  std::vector<u8> pngPlanes;
  std::vector<u8> png = RgbPng(6, 3, 10, &pngPlanes);
  // The sizes tell the sources apart: the PNG is 6x3 and frame 1 is 4x2. The upper-case PNG name
  // is found for pic.zel, so the lookup ignores case.
  WriteArchive("CHIP.ARC", {{"pic.zel", BuildZel("ZELF", 24, {f1, f2})}, {"PIC.PNG", png}});

  ZelFrameRecord rec;
  u32 bpp = 0;
  ASSERT_TRUE(ReadZelFrameInfo("pic.zel", "CHIP.ARC", &rec, &bpp, 1, 0));
  EXPECT_EQ(rec.width, 6u);
  EXPECT_EQ(rec.height, 3u);
  EXPECT_EQ(bpp, 24u);
  EXPECT_EQ(Decode("pic.zel", 1, 0), pngPlanes);
  // Without the stand-in: the file's own frame.
  ASSERT_TRUE(ReadZelFrameInfo("pic.zel", "CHIP.ARC", &rec, &bpp, 1, 1));
  EXPECT_EQ(rec.width, 4u);
  // Frame 2 never comes from a PNG.
  ZelFrameRecord r2;
  EXPECT_EQ(Decode("pic.zel", 2, 0, &r2), f2.planes);
  EXPECT_EQ(r2.x, 5);
  EXPECT_EQ(r2.y, 6);
  EXPECT_EQ(r2.greenKey, 1u);
}

TEST_F(ZelFiles, PngThatIsNotEightBitRgbIsPassedOver) {
  ZelWriteFrame f1 = Frame24(4, 2, 3);
  std::vector<u8> grey(12, 90), rgba(48, 200), rgb(36, 60);
  std::vector<u8> greyPng, rgbaPng, rgb16Png, palettePng;
  ASSERT_TRUE(EncodePng(1, 4, 3, grey.data(), &greyPng));
  ASSERT_TRUE(EncodePng(4, 4, 3, rgba.data(), &rgbaPng));
  {
    // 16 bits a channel and a colour-mapped picture, through the simplified writer.
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = 4;
    img.height = 3;
    img.format = PNG_FORMAT_RGB | PNG_FORMAT_FLAG_LINEAR;
    std::vector<u16> wide(36, 3000);
    // size goes in as the buffer's capacity, 65,536, and comes out as the byte count written, so
    // it has to be set again before the second write.
    png_alloc_size_t size = 1 << 16;
    rgb16Png.resize(size);
    ASSERT_TRUE(png_image_write_to_memory(&img, rgb16Png.data(), &size, 0, wide.data(), 0, nullptr));
    rgb16Png.resize(size);
    img.format = PNG_FORMAT_RGB_COLORMAP;
    img.colormap_entries = 2;
    std::vector<u8> map = {0, 0, 0, 255, 0, 0}, idx(12, 1);
    size = 1 << 16;
    palettePng.resize(size);
    ASSERT_TRUE(png_image_write_to_memory(&img, palettePng.data(), &size, 0, idx.data(), 0, map.data()));
    palettePng.resize(size);
  }
  std::vector<u8> goodPng, unused;
  goodPng = RgbPng(4, 2, 1, &unused);
  // The closing IEND chunk takes 12 bytes, so dropping 20 also damages the chunk before it.
  std::vector<u8> cutPng(goodPng.begin(), goodPng.end() - 20);
  std::vector<u8> garbage(goodPng.size(), 0x42);
  // Error -3 stands for a readable PNG of another pixel format, -2 for bytes that don't decode.
  // Either way the pixels pointer stays null and Decode falls back to frame 1.
  struct Case {
    const char* what;
    std::vector<u8> png;
    i32 error;
  } cases[] = {
      {"grey", greyPng, -3},       {"rgba", rgbaPng, -3},     {"16-bit rgb", rgb16Png, -3},
      {"palette", palettePng, -3}, {"cut short", cutPng, -2}, {"not a png", garbage, -2},
  };
  for (const Case& c : cases) {
    WriteArchive("CHIP.ARC", {{"pic.zel", BuildZel("ZELF", 24, {f1})}, {"pic.png", c.png}});
    PngImage img;
    OpenPngImage("CHIP.ARC", &img, "pic.png", 0);
    EXPECT_EQ(img.error, c.error) << c.what;
    EXPECT_EQ(img.pixels, nullptr) << c.what;
    ClosePngImage(&img);
    EXPECT_EQ(Decode("pic.zel", 1, 0), f1.planes) << c.what;
  }
}

TEST_F(ZelFiles, PngRowsAreStoredBottomUpAndPadded) {
  std::vector<u8> planes;
  WriteArchive("CHIP.ARC", {{"s.png", RgbPng(3, 2, 0, &planes)}});
  PngImage img;
  OpenPngImage("CHIP.ARC", &img, "s.png", 0);
  ASSERT_EQ(img.error, 0);
  // Rows are padded to a multiple of four: 3 pixels take 9 bytes, stored as 12.
  EXPECT_EQ(img.stride, 12u);
  EXPECT_EQ(img.bitsPerPixel, 24u);
  // The last stored row is the picture's top row, blue first: rgb bytes 0, 7, 14.
  EXPECT_EQ(img.pixels[12 + 0], 14);
  EXPECT_EQ(img.pixels[12 + 2], 0);
  std::vector<u8> got(18);
  ASSERT_TRUE(CopyPngToPlanes(&img, got.data(), got.size()));
  EXPECT_EQ(got, planes);
  EXPECT_FALSE(CopyPngToPlanes(&img, got.data(), 17));
  ClosePngImage(&img);
}

TEST_F(ZelFiles, ToneModes) {
  // Two pixels: (B 200, G 128, R 128) and (B 5, G 250, R 60).
  ZelWriteFrame f{2, 1, 0, 0, 0, {200, 5, 128, 250, 128, 60}, {}};
  WriteArchive("CHIP.ARC", {{"t.zel", BuildZel("ZELF", 24, {f})}});
  // The planes list both pixels' blue, then green, then red. Results are clamped to a byte: mode 1
  // takes 10 off, so 200 becomes 190 and 5 becomes 0, while mode 3 lifts green 250 to 255. Modes
  // 0, 9, 13, 21 and -1 leave the picture as it is.
  struct Case {
    int mode;
    std::vector<u8> planes;
  } cases[] = {
      {0, {200, 5, 128, 250, 128, 60}},   {1, {190, 0, 118, 240, 118, 50}},  {2, {200, 5, 128, 250, 137, 69}},
      {3, {210, 15, 138, 255, 161, 95}},  {4, {193, 0, 118, 240, 118, 50}},  {5, {182, 0, 103, 225, 103, 35}},
      {6, {167, 0, 88, 210, 88, 20}},     {7, {198, 1, 123, 245, 123, 55}},  {8, {164, 0, 88, 210, 88, 20}},
      {9, {200, 5, 128, 250, 128, 60}},   {13, {200, 5, 128, 250, 128, 60}}, {14, {0, 0, 0, 0, 0, 0}},
      {15, {255, 255, 255, 255, 255, 255}}, {16, {216, 18, 138, 255, 138, 70}}, {17, {210, 15, 138, 255, 161, 95}},
      {18, {139, 0, 140, 212, 52, 0}},    {20, {139, 0, 140, 212, 52, 0}},   {21, {200, 5, 128, 250, 128, 60}},
      {-1, {200, 5, 128, 250, 128, 60}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode("t.zel", 1, c.mode), c.planes) << "tone " << c.mode;
}

TEST_F(ZelFiles, MaskFramesTonesAndPalettes) {
  // Three 8-bit frames, each with a palette of its own: skipping to frame 3
  // passes two palettes and two data blocks.
  std::vector<ZelWriteFrame> frames;
  // Width, position, pixels and palette all depend on k, so data taken from the wrong frame can't
  // pass for frame 3.
  for (int k = 0; k < 3; ++k) {
    ZelWriteFrame f{u32(3 + k), 2, k, -k, 0, {}, GreyPalette()};
    for (u32 i = 0; i < f.width * f.height; ++i) f.planes.push_back(u8(i * 40 + k));
    f.palette[4 * 255] = u8(k);  // differs per frame
    frames.push_back(f);
  }
  frames[2].planes[0] = 255;
  frames[2].planes[1] = 100;
  frames[2].planes[2] = 7;
  WriteArchive("CHIP.ARC", {{"m.msk", BuildZel("ZELF", 8, frames)}});
  EXPECT_EQ(CountZelFrames("m.msk", "CHIP.ARC"), 3);

  // Modes 9 to 13 scale the mask to 80, 70, 60, 40 and 30 percent, rounding down: 255 at 70
  // percent is 178.5, kept as 178. Mode 17 acts like 13 here, and mode 3 changes nothing although
  // it brightens pictures.
  struct Case {
    int mode;
    u8 expect[3];  // of 255, 100, 7
  } cases[] = {{0, {255, 100, 7}},  {9, {204, 80, 5}},  {10, {178, 70, 4}}, {11, {153, 60, 4}},
               {12, {102, 40, 2}}, {13, {76, 30, 2}},  {17, {76, 30, 2}},  {3, {255, 100, 7}}};
  for (const Case& c : cases) {
    std::vector<u8> plane(5 * 2);
    ZelFrameRecord rec;
    ASSERT_TRUE(ReadZelMaskPlane("m.msk", "CHIP.ARC", &rec, plane.data(), plane.size(), 3, c.mode));
    EXPECT_EQ(rec.width, 5u);
    EXPECT_EQ(rec.x, 2);
    EXPECT_EQ(rec.y, -2);
    EXPECT_EQ(plane[0], c.expect[0]) << "mode " << c.mode;
    EXPECT_EQ(plane[1], c.expect[1]) << "mode " << c.mode;
    EXPECT_EQ(plane[2], c.expect[2]) << "mode " << c.mode;
    if (c.mode == 0) {
      EXPECT_EQ(plane[3], frames[2].planes[3]);
    }
  }
  // A picture decode of frame 3 goes through frame 3's palette.
  std::vector<u8> pic = Decode("m.msk", 3, 0);
  // 5 x 2 pixels in three planes are 30 bytes, so index 10 is the first pixel's green.
  ASSERT_EQ(pic.size(), 30u);
  EXPECT_EQ(pic[0], 2);   // index 255 -> blue byte 2 of frame 3's palette
  EXPECT_EQ(pic[10], 255);
  EXPECT_EQ(pic[1], 100);

  // The mask's pixels are read through plane, which is aligned to 8 bytes; the pointer to free is
  // raw.
  u8* raw = nullptr;
  u8* plane = nullptr;
  u32 w = 0, h = 0;
  ASSERT_TRUE(LoadMaskBuffer("CHIP.ARC", "m.msk", 2, &raw, &plane, &w, &h));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(plane) % 8, 0u);
  EXPECT_EQ(w, 4u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(std::vector<u8>(plane, plane + 8), frames[1].planes);
  free(raw);
  // No mask from a 24-bit picture, and none beyond the last frame.
  WriteArchive("CHIP.ARC", {{"m.msk", BuildZel("ZELF", 8, frames)}, {"p.zel", BuildZel("ZELF", 24, {Frame24(2, 2)})}});
  EXPECT_FALSE(LoadMaskBuffer("CHIP.ARC", "p.zel", 1, &raw, &plane, nullptr, nullptr));
  EXPECT_FALSE(LoadMaskBuffer("CHIP.ARC", "m.msk", 4, &raw, &plane, nullptr, nullptr));
  EXPECT_FALSE(LoadMaskBuffer("CHIP.ARC", "m.msk", 0, &raw, &plane, nullptr, nullptr));
}

TEST_F(ZelFiles, LooseFilesWithoutArchive) {
  std::vector<u8> zel = BuildZel("ZELF", 24, {Frame24(6, 4, 9)});
  WriteFile("Loose.ZEL", zel);
  // Loose.ZEL is found under its lower-case name, and a null archive sends the reader to the loose
  // file.
  EXPECT_EQ(CountZelFrames("loose.zel", nullptr), 1);
  EXPECT_EQ(CountZelFrames("loose.zel", ""), 1);
  EXPECT_EQ(Decode("loose.zel", 1, 0, nullptr, nullptr), Frame24(6, 4, 9).planes);
}

TEST_F(ZelFiles, TruncatedAndLyingFilesAreRefused) {
  std::vector<u8> good = BuildZel("ZELF", 24, {Frame24(8, 6, 1), Frame24(4, 4, 2)});
  // Both patch helpers change a fresh copy of good and write little-endian, so a case has one
  // wrong field.
  auto patch32 = [&](size_t at, u32 v) {
    std::vector<u8> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = u8(v >> (8 * i));
    return b;
  };
  auto patch16 = [&](size_t at, u16 v) {
    std::vector<u8> b = good;
    b[at] = u8(v);
    b[at + 1] = u8(v >> 8);
    return b;
  };
  // The header takes 8 bytes: the magic, the frame count at 4 and the depth at 6. Records of 24
  // bytes follow, with the width at 0, the height at 4 and the data size at 20.
  const size_t rec1 = 8;
  // Records hold no offset, so frame 2 is located by way of frame 1's data size; that is why a
  // false size there breaks frame 2.
  struct Case {
    const char* what;
    std::vector<u8> file;
    int frame;
  } cases[] = {
      {"wider than its data", patch32(rec1, 9), 1},
      {"narrower than its data", patch32(rec1, 7), 1},
      {"higher than its data", patch32(rec1 + 4, 7), 1},
      {"zero width", patch32(rec1, 0), 1},
      {"huge size", patch32(rec1, 0x10000), 1},
      {"data size past the end", patch32(rec1 + 20, 0x7FFFFFFF), 1},
      {"data size too small", patch32(rec1 + 20, 20), 1},
      {"earlier frame's data size lies", patch32(rec1 + 20, 3), 2},
      {"more frames than records", patch16(4, 300), 1},
      {"frame beyond the count", good, 3},
      {"frame zero", good, 0},
      {"frame negative", good, -1},
      {"eight-bit without palettes", patch16(6, 8), 1},
  };
  for (const Case& c : cases) {
    WriteArchive("CHIP.ARC", {{"bad.zel", c.file}});
    // The 64 spare bytes make room for the slightly enlarged sizes, 9x6x3 = 162 and 8x7x3 = 168,
    // so those refusals come from the file's data and not from the buffer.
    std::vector<u8> planes(8 * 6 * 3 + 64);
    ZelFrameRecord rec;
    EXPECT_FALSE(DecodeZelImage("bad.zel", "CHIP.ARC", &rec, planes.data(), planes.size(), c.frame, 0)) << c.what;
  }
  // Every cut of the file is refused where it reaches the frame asked for.
  const size_t endOfFrame1 = 8 + 48 + (good[rec1 + 20] | good[rec1 + 21] << 8);
  // Single steps cover the header and both records; steps of 37 then sample the packed data.
  for (size_t cut = 0; cut < good.size(); cut += (cut < 64 ? 1 : 37)) {
    WriteArchive("CHIP.ARC", {{"cut.zel", std::vector<u8>(good.begin(), good.begin() + long(cut))}});
    std::vector<u8> planes(8 * 6 * 3);
    ZelFrameRecord rec;
    u32 bpp;
    EXPECT_FALSE(DecodeZelImage("cut.zel", "CHIP.ARC", &rec, planes.data(), planes.size(), 2, 0)) << cut;
    EXPECT_EQ(DecodeZelImage("cut.zel", "CHIP.ARC", &rec, planes.data(), planes.size(), 1, 0), cut >= endOfFrame1)
        << cut;
    EXPECT_EQ(ReadZelFrameInfo("cut.zel", "CHIP.ARC", &rec, &bpp, 1, 1), cut >= endOfFrame1) << cut;
  }
  // The caller's buffer bounds the decode.
  WriteArchive("CHIP.ARC", {{"ok.zel", good}});
  std::vector<u8> small(8 * 6 * 3 - 1);
  ZelFrameRecord rec;
  EXPECT_FALSE(DecodeZelImage("ok.zel", "CHIP.ARC", &rec, small.data(), small.size(), 1, 0));
  EXPECT_FALSE(ReadZelMaskPlane("ok.zel", "CHIP.ARC", &rec, small.data(), small.size(), 1, 0));
}

TEST_F(ZelFiles, ChipReaderWritesThroughChannelMasks) {
  // A 3x2 "ZOMF" frame: alpha, red, green, blue planes.
  ZelWriteFrame f{3, 2, 0, 0, 1, {}, {}};
  // Plane k holds k * 60 + i * 16, so pixel 4 gets alpha 64, red 124, green 184 and blue 244, and
  // a swapped channel shows up.
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 6; ++i) f.planes.push_back(u8(k * 60 + i * 16));
  ZelFile zf;
  ZelWriteFrame first{2, 2, 0, 0, 0, std::vector<u8>(16, 9), {}};
  WriteArchive("CHIP.ARC", {{"c.zom", BuildZel("ZOMF", 32, {first, f})}});
  OpenZelFile(&zf, "c.zom", "CHIP.ARC");
  ASSERT_EQ(zf.error, 0);
  EXPECT_EQ(zf.type, u32(kZelTypeZomf));
  u32 w = 0, h = 0, key = 0;
  ASSERT_TRUE(GetZelFrameSize(&zf, 1, &w, &h, &key));
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(key, 1u);
  EXPECT_FALSE(GetZelFrameSize(&zf, 2, &w, &h, &key));

  const u32 argb[4] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  // The pitch of 16 bytes holds four pixels for a frame three wide, so the fourth must keep its
  // filler.
  std::vector<u32> px(4 * 2, 0xDEADBEEF);
  ASSERT_TRUE(DecodeZelFrame(&zf, 1, argb, reinterpret_cast<u8*>(px.data()), 16, px.size() * 4, nullptr, 32));
  // Pixel (1, 1): index 4 of every plane.
  EXPECT_EQ(px[4 + 1], u32(64) << 24 | u32(124) << 16 | u32(184) << 8 | u32(244));
  EXPECT_EQ(px[3], 0xDEADBEEFu);  // beyond the frame's width

  // A source rectangle is clipped to the frame and written back.
  Rect r{1, 1, 10, 10};
  std::vector<u16> px16(2, 0);
  const u32 argb4444[4] = {0xF000, 0x0F00, 0x00F0, 0x000F};
  ASSERT_TRUE(DecodeZelFrame(&zf, 1, argb4444, reinterpret_cast<u8*>(px16.data()), 4, 4, &r, 16));
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 2);
  // Channels lose their low four bits: 64, 124, 184 and 244 become 4, 7, 11 and 15, giving 0x47BF.
  EXPECT_EQ(px16[0], u16((64 >> 4) << 12 | (124 >> 4) << 8 | (184 >> 4) << 4 | (244 >> 4)));
  // A destination too small for the frame, or of a depth the frame cannot go to.
  EXPECT_FALSE(DecodeZelFrame(&zf, 1, argb, reinterpret_cast<u8*>(px.data()), 16, 16, nullptr, 32));
  EXPECT_FALSE(DecodeZelFrame(&zf, 1, argb, reinterpret_cast<u8*>(px.data()), 16, px.size() * 4, nullptr, 8));
  EXPECT_FALSE(DecodeZelFrame(&zf, 2, argb, reinterpret_cast<u8*>(px.data()), 16, px.size() * 4, nullptr, 32));
  CloseZelFile(&zf);

  WriteArchive("CHIP.ARC", {{"p.zel", BuildZel("ZELF", 24, {Frame24(2, 2)})}, {"x.bin", {'A', 'B', 'C', 'D'}}});
  OpenZelFile(&zf, "p.zel", "CHIP.ARC");
  ASSERT_EQ(zf.error, 0);
  EXPECT_FALSE(DecodeZelFrame(&zf, 0, argb, reinterpret_cast<u8*>(px.data()), 16, px.size() * 4, nullptr, 32));
  CloseZelFile(&zf);
  OpenZelFile(&zf, "x.bin", "CHIP.ARC");
  // -3 marks a file that isn't in the format, -1 one that can't be found. CloseZelFile is called
  // after a failed open too.
  EXPECT_EQ(zf.error, -3);
  CloseZelFile(&zf);
  OpenZelFile(&zf, "none.zom", "CHIP.ARC");
  EXPECT_EQ(zf.error, -1);
  CloseZelFile(&zf);
}

TEST_F(ZelFiles, FilterFiles) {
  const u32 w = 13, h = 5;
  // Rows are rounded up to whole bytes: 13 bits take 2, and five rows make 10.
  std::vector<u8> bits(size_t((w + 7) / 8) * h);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = u8(i * 37 + 1);
  std::vector<u8> fil;
  std::string error;
  ASSERT_TRUE(FilBuild(w, h, bits, &fil, &error)) << error;
  WriteArchive("EFFECT.ARC", {{"rain.fil", fil}, {"cut.fil", std::vector<u8>(fil.begin(), fil.end() - 1)}});
  std::vector<u8> got(bits.size());
  ASSERT_TRUE(ReadFilterFile("rain.fil", "EFFECT.ARC", got.data(), got.size()));
  EXPECT_EQ(got, bits);
  EXPECT_FALSE(ReadFilterFile("rain.fil", "EFFECT.ARC", got.data(), got.size() - 1));
  EXPECT_FALSE(ReadFilterFile("cut.fil", "EFFECT.ARC", got.data(), got.size()));
  EXPECT_FALSE(ReadFilterFile("none.fil", "EFFECT.ARC", got.data(), got.size()));
}

}  // namespace

namespace {

// The save thumbnail's way of writing a picture: header with a data size of
// 0, the coder straight into the file, then the header again.
TEST_F(ZelFiles, ThumbnailWrittenInPlaceReadsBack) {
  const u32 w = 156, h = 87;
  std::vector<u8> planes = TestPicturePlanes(w, h, 5);
  std::string path = dir_ + "/thumb.zel";
  FILE* f = fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  ZelHeader header{{'Z', 'E', 'L', 'F'}, 1, 24};
  ZelFrameRecord rec{w, h, 0, 0, 0, 0};
  // This writes the record as well, so the coder's stream starts right behind it, where the reader
  // expects the data.
  ASSERT_TRUE(WriteZelHeader(f, header, &rec));
  rec.dataSize = LzssEncodeToFile(planes.data(), planes.size(), f);
  ASSERT_GT(rec.dataSize, 3u);
  // The packed size is known only after coding, and this second header replaces the first at the
  // file's start.
  ASSERT_TRUE(WriteZelHeader(f, header, &rec));
  // Closing flushes the buffered bytes, without which HostReadFile could see an incomplete file.
  fclose(f);
  std::vector<u8> expected = BuildZel("ZELF", 24, {ZelWriteFrame{w, h, 0, 0, 0, planes, {}}});
  std::vector<u8> written;
  ASSERT_TRUE(HostReadFile(path, &written));
  EXPECT_EQ(written, expected);
  EXPECT_EQ(Decode("thumb.zel", 1, 0, nullptr, nullptr), planes);
}

}  // namespace
