#include "platform/files/png_file.h"

#include <png.h>

#include <cstring>

namespace {
u32 FormatFor(int channels) {
  return channels == 1 ? PNG_FORMAT_GRAY : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
}
}  // namespace

bool ReadPngFile(const std::string& path, int channels, u32* width, u32* height, std::vector<u8>* pixels) {
  png_image img;
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = FormatFor(channels);
  if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
    png_image_free(&img);
    return false;
  }
  pixels->assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, pixels->data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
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
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels, 0, nullptr)) return false;
  out->resize(size);
  return png_image_write_to_memory(&img, out->data(), &size, 0, pixels, 0, nullptr) != 0 && (out->resize(size), true);
}
