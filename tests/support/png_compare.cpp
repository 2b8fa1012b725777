#include "png_compare.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

bool WritePngRgb(const std::string& path, const RgbImage& image) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(image.rgb.data() + size_t(y) * size_t(image.width) * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return fclose(f) == 0;
}

bool ReadPngRgb(const std::string& path, RgbImage* image) {
  png_image img;
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGB;
  image->width = int(img.width);
  image->height = int(img.height);
  image->rgb.assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, image->rgb.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  return true;
}

::testing::AssertionResult MatchesReferencePng(const std::string& refPath, const RgbImage& image, int tolerance) {
  const char* update = getenv("KELT_UPDATE_REFS");
  if (update && strcmp(update, "1") == 0) {
    std::filesystem::create_directories(std::filesystem::path(refPath).parent_path());
    if (!WritePngRgb(refPath, image)) return ::testing::AssertionFailure() << "cannot write " << refPath;
    return ::testing::AssertionSuccess();
  }
  RgbImage ref;
  if (!ReadPngRgb(refPath, &ref)) return ::testing::AssertionFailure() << "cannot read reference " << refPath;
  if (ref.width != image.width || ref.height != image.height)
    return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height << ", reference "
                                         << ref.width << "x" << ref.height;
  int worst = 0;
  size_t worstAt = 0;
  for (size_t i = 0; i < ref.rgb.size(); ++i) {
    int d = std::abs(int(ref.rgb[i]) - int(image.rgb[i]));
    if (d > worst) {
      worst = d;
      worstAt = i;
    }
  }
  if (worst > tolerance) {
    size_t px = worstAt / 3;
    return ::testing::AssertionFailure() << "channel differs by " << worst << " at (" << px % size_t(ref.width)
                                         << ", " << px / size_t(ref.width) << ") of " << refPath;
  }
  return ::testing::AssertionSuccess();
}
