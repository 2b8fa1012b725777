/*
 * Writes and reads RGB pictures through libpng, one call per file and with no state kept between
 * calls. Each function sets its jump point before the first libpng call that does file work, so an
 * error raised in PngError lands in that function's own cleanup and becomes a 0 result. The stream
 * is held by a FileCloser, which covers the early returns.
 */
#include "platform/host/host_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

#include "platform/host/host_files.h"

namespace {

// Whoever closes the stream by hand must set f to null, or the destructor closes it a second time.
struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) fclose(f);
  }
};

// libpng reports errors by longjmp; the handlers below keep it quiet and the
// callers turn a jump into a 0 result.
void PngWarning(png_structp, png_const_charp) {}
// libpng does not allow its error handler to return, hence the jump; the 1 makes setjmp yield
// nonzero.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

int HostWritePngRgb(const char* path, const u8* rgb, i32 width, i32 height, i32 pitch) {
  if (!path || !rgb || width <= 0 || height <= 0 || pitch < width * 3) return 0;
  // The suffix keeps the temporary file in the target's directory, so the rename stays within one
  // file system.
  std::string temp = std::string(path) + ".part";
  FileCloser file{fopen(temp.c_str(), "wb")};
  if (!file.f) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file.f);
    file.f = nullptr;
    remove(temp.c_str());
    return 0;
  }
  png_init_io(png, file.f);
  png_set_IHDR(png, info, u32(width), u32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (i32 y = 0; y < height; ++y) png_write_row(png, rgb + size_t(y) * size_t(pitch));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  bool ok = fflush(file.f) == 0 && !ferror(file.f);
  // Buffered data may fail to reach the disk only at the close, so its result counts too. The
  // close stands first so that it runs even after a failed flush.
  ok = (fclose(file.f) == 0) && ok;
  file.f = nullptr;
  if (!ok || rename(temp.c_str(), path) != 0) {
    remove(temp.c_str());
    return 0;
  }
  return 1;
}

// A failure inside libpng empties rgb; width and height are set only on success, and either may be
// null.
int HostReadPngRgb(const char* path, std::vector<u8>* rgb, i32* width, i32* height) {
  if (!path || !rgb) return 0;
  FileCloser file{HostOpenReadStream(path)};
  if (!file.f) return 0;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 0;
  }
  // Declared before the jump point so that a longjmp leaves them valid.
  std::vector<u8>& out = *rgb;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    out.clear();
    return 0;
  }
  png_init_io(png, file.f);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  // The limits cap the buffer at 16384 x 16384 x 3 = 805306368 bytes. Jumping reuses the cleanup
  // above.
  if (w == 0 || h == 0 || w > 16384 || h > 16384) png_longjmp(png, 1);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Checks that the conversions left three bytes per pixel, such as 1920 for a width of 640, since
  // the row pointers below assume it.
  if (png_get_rowbytes(png, info) != size_t(w) * 3) png_longjmp(png, 1);
  out.assign(size_t(w) * size_t(h) * 3, 0);
  rows.resize(h);
  // These point into out, which must not be resized until the image is read.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.data() + size_t(y) * w * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  if (width) *width = i32(w);
  if (height) *height = i32(h);
  return 1;
}
