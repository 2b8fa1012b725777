/*
 * Reads and writes whole PNG files through libpng's simplified interface, which converts between
 * the file's own layout and the 8-bit layout chosen by the channel count. Reading checks the
 * signature, then the header, then the size limits, and sizes the pixel buffer only after that.
 * Buffers are tightly packed, top row first, since a row stride of 0 is passed throughout.
 */
#include "platform/files/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/zel_format.h"
#include "platform/host/host_files.h"

namespace {
// Any count other than 1 or 3 is treated as RGBA, so such a caller's buffer needs four bytes per
// pixel.
u32 FormatFor(int channels) {
  return channels == 1 ? PNG_FORMAT_GRAY : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
}
}  // namespace

bool ReadPngFile(const std::string& path, int channels, u32* width, u32* height, std::vector<u8>* pixels,
                 std::string* error) {
  std::string why;
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  int err = 0;
  FILE* f = HostOpenReadStream(path, &err);
  if (!f) return fail(std::string("cannot open: ") + (err == EINVAL ? "not a regular file" : strerror(err)));
  u8 sig[8] = {};
  bool png = fread(sig, 1, sizeof sig, f) == sizeof sig && png_sig_cmp(sig, 0, sizeof sig) == 0;
  // libpng reads the signature again itself, so the file goes back to its start.
  if (!png || fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    return fail("not a PNG");
  }
  png_image img;
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&img, f)) {
    why = std::string("damaged PNG: ") + img.message;
    fclose(f);
    return fail(why);
  }
  img.format = FormatFor(channels);
  // The same limits as the engine's picture readers: what they would refuse
  // is refused here, when it is made.
  if (img.width == 0 || img.height == 0 || img.width > kMaxPictureSide || img.height > kMaxPictureSide ||
      u64(img.width) * img.height > kMaxPicturePixels) {
    why = "too large: " + std::to_string(img.width) + " x " + std::to_string(img.height) + " > " +
          std::to_string(kMaxPictureSide) + " per side and " + std::to_string(kMaxPicturePixels) + " pixels";
    png_image_free(&img);
    fclose(f);
    return fail(why);
  }
  // The zero fill counts when the file has transparency and the wanted format has none: without a
  // background colour libpng blends onto what the buffer holds, here black.
  pixels->assign(PNG_IMAGE_SIZE(img), 0);
  bool ok = png_image_finish_read(&img, nullptr, pixels->data(), 0, nullptr) != 0;
  if (!ok) why = std::string("damaged PNG: ") + img.message;
  png_image_free(&img);
  fclose(f);
  if (!ok) return fail(why);
  *width = img.width;
  *height = img.height;
  return true;
}

bool WritePngFile(const std::string& path, int channels, u32 width, u32 height, const u8* pixels) {
  png_image img;
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = width;
  img.height = height;
  img.format = FormatFor(channels);
  return png_image_write_to_file(&img, path.c_str(), 0, pixels, 0, nullptr) != 0;
}

bool EncodePng(int channels, u32 width, u32 height, const u8* pixels, std::vector<u8>* out) {
  png_image img;
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = width;
  img.height = height;
  img.format = FormatFor(channels);
  png_alloc_size_t size = 0;
  // With no buffer given, this pass only finds the size; the second pass encodes again into memory
  // of that size.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels, 0, nullptr)) return false;
  out->resize(size);
  return png_image_write_to_memory(&img, out->data(), &size, 0, pixels, 0, nullptr) != 0 && (out->resize(size), true);
}
