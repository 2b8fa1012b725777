/*
 * Decodes an 8-bit RGB PNG from an archive entry or a loose file into padded B, G, R rows, bottom
 * row first, and can split these into separate planes. OpenPngImage opens the entry and hands it
 * to ReadPngStream, which sets up libpng and calls ReadWithLibpng under a setjmp. Failures inside
 * libpng jump back there; the outcome is left in image->error, and after an error no pixels
 * remain.
 */
#include "platform/files/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/files/zel_format.h"

namespace {

struct PngSource {
  ArcStream* stream;
  u64 left;  // bytes of the entry not read yet
};

void SilentWarning(png_structp, png_const_charp) {}

// Reads at once a stored picture's header and, unless headerOnly, its rows.
// Kept apart from ReadPngStream so that nothing of this frame outlives a
// longjmp out of libpng.
void ReadWithLibpng(png_structp png, png_infop info, PngImage* image, int headerOnly, png_bytep* rows) {
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
  if (colorType != PNG_COLOR_TYPE_RGB || depth != 8) {
    image->error = -3;
    return;
  }
  if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide || u64(w) * h > kMaxPicturePixels) {
    image->error = -4;
    return;
  }
  image->width = w;
  image->height = h;
  image->bitsPerPixel = 24;
  // Rounds a row up to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
  image->stride = ((w * 24 + 31) / 32) * 4;
  if (headerOnly) return;
  // Stored in image at once, so that ReadPngStream can free it if libpng jumps away while reading
  // rows.
  image->pixels = static_cast<u8*>(malloc(size_t(image->stride) * h));
  if (!image->pixels) {
    image->error = -4;
    return;
  }
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) > image->stride) {
    image->error = -2;
    return;
  }
  // Row 0 of the file goes to the end of the buffer: with h = 3 it starts at 2 * stride.
  for (u32 i = 0; i < h; ++i) rows[i] = image->pixels + size_t(h - 1 - i) * image->stride;
  png_read_image(png, rows);
  // Reads the chunks after the picture data; an error there also discards the picture.
  png_read_end(png, nullptr);
}

}  // namespace

// The libpng read function: reads from the entry and never past its end.
static void PngReadCallback(png_structp png, png_bytep data, size_t length) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in ReadPngStream.
  if (length > src->left || fread(data, 1, length, src->stream->file) != length) png_error(png, "short entry");
  src->left -= length;
}

// Overwrites image without freeing it, so pixels of an earlier read must be released with
// ClosePngImage first.
void ReadPngStream(ArcStream* stream, PngImage* image, int headerOnly) {
  memset(image, 0, sizeof *image);
  image->entrySize = stream->size;
  if (!stream->file || fseeko(stream->file, off_t(stream->start), SEEK_SET) != 0) {
    image->error = -1;
    return;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, SilentWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_infop endInfo = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || !endInfo) {
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
    image->error = -2;
    return;
  }
  PngSource src{stream, stream->size};
  png_set_read_fn(png, &src, PngReadCallback);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  // Row pointers live outside the frame that libpng may jump out of.
  png_bytep* rows = static_cast<png_bytep*>(calloc(kMaxPictureSide, sizeof(png_bytep)));
  // Sized for the tallest picture allowed, because the height is not known until libpng has run.
  if (!rows) {
    png_destroy_read_struct(&png, &info, &endInfo);
    image->error = -4;
    return;
  }
  if (setjmp(png_jmpbuf(png))) {
    // A jump keeps an error that was already set and otherwise counts as damaged.
    if (image->error == 0) image->error = -2;
  } else {
    ReadWithLibpng(png, info, image, headerOnly, rows);
  }
  free(rows);
  png_destroy_read_struct(&png, &info, &endInfo);
  if (image->error != 0) {
    free(image->pixels);
    image->pixels = nullptr;
  }
}

void OpenPngImage(const char* archive, PngImage* image, const char* entryName, int headerOnly) {
  ArcStream stream;
  ArcOpenEntry(archive, &stream, entryName, nullptr);
  if (!stream.file) {
    memset(image, 0, sizeof *image);
    image->error = -1;
    return;
  }
  ReadPngStream(&stream, image, headerOnly);
  ArcCloseEntry(&stream);
  image->file = nullptr;
}

// Clears both pointers, so a second call does nothing.
void ClosePngImage(PngImage* image) {
  if (!image) return;
  free(image->pixels);
  image->pixels = nullptr;
  if (image->file) fclose(image->file);
  image->file = nullptr;
}

void FreePngImage(PngImage* image) {
  ClosePngImage(image);
  delete image;
}

int CopyPngToPlanes(const PngImage* image, u8* planes, size_t planesBytes) {
  if (!image->pixels || image->error != 0) return 0;
  u32 w = image->width, h = image->height;
  size_t n = size_t(w) * h;
  if (n * 3 > planesBytes) return 0;
  u8* b = planes;
  u8* g = planes + n;
  u8* r = planes + 2 * n;
  for (u32 y = 0; y < h; ++y) {
    // Undoes the bottom-up order, so the planes start with the top row.
    const u8* row = image->pixels + size_t(h - 1 - y) * image->stride;
    size_t o = size_t(y) * w;
    for (u32 x = 0; x < w; ++x) {
      b[o + x] = row[3 * x];
      g[o + x] = row[3 * x + 1];
      r[o + x] = row[3 * x + 2];
    }
  }
  return 1;
}
