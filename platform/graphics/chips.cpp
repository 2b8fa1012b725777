/*
 * Turns archive frames and captured surfaces into grids of 256-pixel textures and draws them. Both
 * sources pass through the same steps: a cleared chip, a tile grid sized to the picture, then an
 * upload tile by tile. A copy of the picture is kept in memory beside the textures when it can be.
 * Before a renderer reset the textures are released but the tile arrays stay, and the null entries
 * show what to restore afterwards. Failures are left in the chip's status, and loading or
 * restoring through the manager reports them and asks the program to quit.
 */
#include "platform/graphics/chips.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/files/zel_chip_reader.h"
#include "platform/graphics/device_report.h"
#include "platform/host/host_surface.h"
#include "platform/host/sjis.h"
#include "resources/program_texts.h"
#include "platform/graphics/main_window.h"
#include "state/shell_state.h"
#include "shell/string_table.h"
#include "state/user_settings.h"

ChipManager* ChipManagerObject = nullptr;

namespace {

// In the order alpha, red, green, blue, giving the same 0xAARRGGBB pixels that
// CreateChipFromSurface builds.
const u32 kArgbMasks[4] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};

// Makes the chip's tile array and textures for a picture of width x height.
bool MakeTiles(Chip* chip, u32 width, u32 height) {
  u32 columns = 0, rows = 0;
  if (!ChipGrid(width, height, &columns, &rows)) {
    chip->status = kChipUnknownFailure;
    return false;
  }
  chip->width = width;
  chip->height = height;
  chip->columns = columns;
  chip->rows = rows;
  chip->tileCount = columns * rows;
  // The parentheses set every entry to null, which UploadTiles takes as a texture still to be
  // created.
  chip->tiles = new (std::nothrow) HostTexture*[chip->tileCount]();
  if (!chip->tiles) {
    chip->status = kChipUnknownFailure;
    return false;
  }
  return true;
}

// Uploads a whole ARGB picture (width x height) into the chip's tiles,
// creating the textures that are missing or lost. Parts of a tile beyond the
// picture stay transparent black.
bool UploadTiles(Chip* chip, const u32* picture) {
  std::vector<u32> tile(size_t(kChipTileSide) * kChipTileSide);
  for (u32 r = 0; r < chip->rows; ++r) {
    for (u32 c = 0; c < chip->columns; ++c) {
      HostTexture*& t = chip->tiles[r * chip->columns + c];
      if (t && HostTextureIsLost(t)) {
        HostDestroyTexture(t);
        t = nullptr;
      }
      if (!t) {
        t = HostCreateTexture(kChipTileSide, kChipTileSide, 0);
        if (!t) {
          chip->status = kChipTextureFailed;
          return false;
        }
        i32 tw = 0, th = 0;
        HostTextureSize(t, &tw, &th);
        // Drawing takes the full 256x256 as its source rectangle, so a texture of another size
        // cannot be used. It stays in the array and is freed with the chip.
        if (tw != kChipTileSide || th != kChipTileSide) {
          chip->status = kChipNoTextureSize;
          return false;
        }
      }
      // The buffer is shared by all tiles, so without clearing, an edge tile would show remains of
      // the one before.
      std::fill(tile.begin(), tile.end(), 0u);
      const u32 x0 = c * kChipTileSide, y0 = r * kChipTileSide;
      const u32 w = std::min<u32>(kChipTileSide, chip->width - x0);
      // For a height of 720 the third row starts at 512 and holds 208 lines; the other 48 stay
      // transparent.
      const u32 h = std::min<u32>(kChipTileSide, chip->height - y0);
      for (u32 y = 0; y < h; ++y)
        memcpy(&tile[size_t(y) * kChipTileSide], picture + size_t(y0 + y) * chip->width + x0, size_t(w) * 4);
      const Rect all{0, 0, kChipTileSide, kChipTileSide};
      if (!HostUploadArgb(t, &all, tile.data(), kChipTileSide * 4)) {
        chip->status = kChipUnknownFailure;
        return false;
      }
    }
  }
  return true;
}

// Decodes the chip's frame once and uploads it. The file is opened anew.
bool FillFromFile(Chip* chip, bool makeTiles) {
  ZelFile file{};
  OpenZelFile(&file, chip->entry, chip->archive);
  u32 width = 0, height = 0, key = 0;
  // The index is checked against frameCount before the frame's size or record is read.
  if (file.error != 0 || chip->frameIndex >= file.frameCount ||
      !GetZelFrameSize(&file, chip->frameIndex, &width, &height, &key)) {
    CloseZelFile(&file);
    chip->status = kChipOpenFailed;
    return false;
  }
  bool ok = true;
  if (makeTiles) {
    ok = MakeTiles(chip, width, height);
    if (ok) {
      // The placement is copied while the file is still open, since the record belongs to it.
      chip->x = file.records[chip->frameIndex].x;
      chip->y = file.records[chip->frameIndex].y;
    }
  } else if (width != chip->width || height != chip->height) {
    chip->status = kChipUnknownFailure;  // the file changed under the chip
    ok = false;
  }
  std::vector<u32> picture;
  if (ok) {
    picture.assign(size_t(width) * height, 0);
    // A frame that fails to decode is a failure, never an empty success.
    if (!DecodeZelFrame(&file, chip->frameIndex, kArgbMasks, reinterpret_cast<u8*>(picture.data()),
                        i32(width * 4), picture.size() * 4, nullptr, 32)) {
      chip->status = kChipUnknownFailure;
      ok = false;
    }
  }
  CloseZelFile(&file);
  if (!ok) return false;
  // Done before both the upload and the copy, so the textures and the kept picture agree.
  if (GameSettings.D3DTex16) QuantiseArgb4444(picture.data(), picture.size());
  if (!UploadTiles(chip, picture.data())) return false;
  // The picture is kept so that the processor can draw the chip too, as the
  // tiles now show it; without the memory for it only the renderer draws it.
  if (!chip->pixels) chip->pixels = new (std::nothrow) u32[picture.size()];
  if (chip->pixels) memcpy(chip->pixels, picture.data(), picture.size() * 4);
  // The stretched copy was made from the earlier picture; null makes it be built again when next
  // needed.
  delete[] chip->stretched;
  chip->stretched = nullptr;
  return true;
}

// An existing chip is emptied in place, so pointers to it stay valid, but its old picture is gone
// even if the new load fails. Clearing also sets the status to kChipOk, so later steps need only
// record failures.
Chip* NewChip(Chip* chip) {
  if (chip) {
    FreeChipTiles(chip);
    delete[] chip->pixels;
    delete[] chip->stretched;
  } else {
    chip = new (std::nothrow) Chip;
    if (!chip) return nullptr;
  }
  memset(chip, 0, sizeof *chip);
  return chip;
}

}  // namespace

int ChipGrid(u32 width, u32 height, u32* columns, u32* rows) {
  // On failure the outputs are left unwritten. A picture of 1280x720 gives 5 columns and 3 rows.
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) return 0;
  *columns = (width + kChipTileSide - 1) / kChipTileSide;
  *rows = (height + kChipTileSide - 1) / kChipTileSide;
  return 1;
}

void QuantiseArgb4444(u32* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const u32 high = pixels[i] & 0xF0F0F0F0u;
    // Repeating the high half in the low half keeps the full range: 0xA7 becomes 0xAA, 0xFF stays
    // 0xFF and 0x0F becomes 0.
    pixels[i] = high | (high >> 4);
  }
}

// Clears the slots without freeing them, so it is meant for a manager that holds no chips.
void InitChipManager(ChipManager* manager) { memset(manager, 0, sizeof *manager); }

// Frees what the manager holds; the manager's own memory stays with the caller.
void DestroyChipManager(ChipManager* manager) {
  if (!manager) return;
  FreeYesNoChips(manager);
  FreeAllChips(manager);
  ReleaseChipTarget();
}

// The archive, entry and frame index are stored in the chip because a restore opens the file again
// from them. entry must not point into the chip passed in, which is cleared first.
Chip* LoadChip(Chip* chip, const char* entry, u32 frameIndex) {
  chip = NewChip(chip);
  if (!chip) return nullptr;
  chip->frameIndex = frameIndex;
  snprintf(chip->archive, sizeof chip->archive, "%s", kChipArchive);
  // A name that would not fit with its terminator is refused rather than cut short, as a shortened
  // one could name another entry.
  if (!entry || strlen(entry) >= sizeof chip->entry) {
    chip->status = kChipOpenFailed;
    ReportChipError(chip, entry ? entry : "");
    return chip;
  }
  memcpy(chip->entry, entry, strlen(entry) + 1);
  if (!FillFromFile(chip, true)) ReportChipError(chip, entry);
  return chip;
}

Chip* CreateChipFromSurface(Chip* chip, const HostSurface* surface, int bitsPerPixel) {
  chip = NewChip(chip);
  if (!chip) return nullptr;
  chip->fromSurface = 1;
  const int bpp = surface ? surface->bitsPerPixel : 0;
  // MakeTiles comes last in the test, so it runs only for a surface with pixels and a supported
  // depth.
  if (!surface || !surface->pixels || surface->lost || (bpp != 16 && bpp != 24 && bpp != 32) ||
      !MakeTiles(chip, u32(surface->width), u32(surface->height))) {
    chip->status = kChipUnknownFailure;
    ReportChipError(chip, "");
    return chip;
  }
  const size_t count = size_t(chip->width) * chip->height;
  chip->pixels = new (std::nothrow) u32[count];
  // Here missing memory is a failure, unlike for a loaded chip, because these pixels are the only
  // source for a restore.
  if (!chip->pixels) {
    chip->status = kChipUnknownFailure;
    ReportChipError(chip, "");
    return chip;
  }
  for (u32 y = 0; y < chip->height; ++y) {
    const u8* row = surface->pixels + size_t(y) * size_t(surface->pitch);
    u32* out = chip->pixels + size_t(y) * chip->width;
    for (u32 x = 0; x < chip->width; ++x) {
      u32 r, g, b;
      if (bpp == 32) {
        const u32 p = reinterpret_cast<const u32*>(row)[x];
        // The surface's fourth byte is ignored; alpha is set to 255 below for every depth.
        r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      } else if (bpp == 24) {
        b = row[x * 3], g = row[x * 3 + 1], r = row[x * 3 + 2];
      } else {
        const u32 p = u32(row[x * 2]) | u32(row[x * 2 + 1]) << 8;
        // The 5-6-5 bits are shifted up with zeros below, so 0xFFFF becomes 248, 252, 248 rather
        // than full white.
        r = ((p >> 11) & 31) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
      }
      out[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  // Quantising keeps alpha 255 (both halves of the byte stay whole).
  if (GameSettings.D3DTex16) QuantiseArgb4444(chip->pixels, count);
  chip->opaque = 1;
  // The chip is returned even when the upload fails, so callers must look at its status.
  if (!UploadTiles(chip, chip->pixels)) ReportChipError(chip, "");
  return chip;
}

void FreeChipTiles(Chip* chip) {
  if (!chip || !chip->tiles) return;
  for (u32 i = 0; i < chip->tileCount; ++i) HostDestroyTexture(chip->tiles[i]);
  delete[] chip->tiles;
  // With no tile array the drawing functions skip the chip.
  chip->tiles = nullptr;
}

void FreeChip(Chip* chip) {
  if (!chip) return;
  FreeChipTiles(chip);
  delete[] chip->pixels;
  delete[] chip->stretched;
  delete chip;
}

void FreeAllChips(ChipManager* manager) {
  if (!manager) return;
  for (Chip*& c : manager->slots) {
    FreeChip(c);
    c = nullptr;
  }
}

void ReleaseChipTextures() {
  ReleaseChipTarget();
  if (!ChipManagerObject) return;
  for (Chip* c : ChipManagerObject->slots) {
    // Chips with a failed status are passed over here and in RestoreAllChips alike.
    if (!c || c->status != kChipOk || !c->tiles) continue;
    for (u32 i = 0; i < c->tileCount; ++i) {
      HostDestroyTexture(c->tiles[i]);
      // The array itself stays; a null entry is what tells RestoreChip that the tile must be made
      // again.
      c->tiles[i] = nullptr;
    }
  }
}

// Returns 1 also when there is nothing to do. One missing or lost tile is enough to upload the
// whole picture again.
int RestoreChip(Chip* chip) {
  if (!chip || chip->status != kChipOk) return 0;
  if (!chip->tiles) return 1;
  bool needed = false;
  for (u32 i = 0; i < chip->tileCount; ++i)
    if (!chip->tiles[i] || HostTextureIsLost(chip->tiles[i])) needed = true;
  if (!needed) return 1;
  // A captured chip keeps its picture, so it never comes back blank.
  const bool ok = chip->fromSurface ? chip->pixels && UploadTiles(chip, chip->pixels) : FillFromFile(chip, false);
  // Makes sure a failure leaves a status other than kChipOk, for example when a captured chip has
  // no kept pixels.
  if (!ok && chip->status == kChipOk) chip->status = kChipUnknownFailure;
  return ok ? 1 : 0;
}

int RestoreAllChips() {
  if (!HostRendererIsOpen()) return 0;
  if (!ChipManagerObject) return 1;
  for (Chip* c : ChipManagerObject->slots) {
    if (!c || c->status != kChipOk) continue;
    // The first failure ends the loop, leaving later chips unrestored; the report has already
    // asked for the quit.
    if (!RestoreChip(c)) {
      ReportChipError(c, c->entry);
      return 0;
    }
  }
  return 1;
}

void DrawChip(ChipManager* manager, const Chip* chip, i32 x, i32 y, float alpha) {
  if (!chip || !chip->tiles) return;
  // Edge tiles are drawn whole too, since their unused part is transparent.
  const Rect source{0, 0, kChipTileSide, kChipTileSide};
  for (u32 r = 0; r < chip->rows; ++r) {
    for (u32 c = 0; c < chip->columns; ++c) {
      HostTexture* t = chip->tiles[r * chip->columns + c];
      if (!t) continue;  // a missing tile shows what lies beneath
      HostSetTextureFilter(t, 1);
      // The half-pixel shift lines texels up with screen pixels, so an unscaled picture stays
      // sharp under filtering. With x = 404 the first two tiles start at 403.5 and 659.5.
      const float left = float(i32(x + i32(c) * kChipTileSide)) - 0.5f;
      const float top = float(i32(y + i32(r) * kChipTileSide)) - 0.5f;
      const float corners[8] = {left, top, left + kChipTileSide, top, left + kChipTileSide,
                                top + kChipTileSide, left, top + kChipTileSide};
      HostDrawTextureQuad(t, corners, &source, alpha, kHostBlendAlpha);
    }
  }
}

// Stretches only the first tile, all 256x256 texels of it, over the screen. A smaller picture
// therefore has its transparent margin stretched along with it.
void DrawChipFullScreen3D(ChipManager* manager, const Chip* chip, float alpha) {
  if (!chip || !chip->tiles || chip->tileCount == 0 || !chip->tiles[0]) return;
  const float corners[8] = {0, 0, 1280, 0, 1280, 720, 0, 720};
  const Rect source{0, 0, kChipTileSide, kChipTileSide};
  HostSetTextureFilter(chip->tiles[0], 1);
  HostDrawTextureQuad(chip->tiles[0], corners, &source, alpha, kHostBlendAlpha);
}

void ChipStatusText(i32 status, const char* entry, char* out, size_t outBytes) {
  if (!out || outBytes == 0) return;
  // A status outside the table gets the text for an unknown failure.
  const int index = status >= 0 && status < kChipStatusTextCount ? status : kChipUnknownFailure;
  const std::string text = Utf8ToSjis(kChipStatusTextsUtf8[index]);
  if (index == kChipOpenFailed) {
    // The text holds one "%s" for the entry name.
    const size_t at = text.find("%s");
    // The name is joined in by hand, so percent signs in it have no special meaning. It goes in
    // after the conversion, so its bytes are used as they are, and null counts as empty.
    std::string formatted = text.substr(0, at) + (entry ? entry : "") + text.substr(at + 2);
    SjisCopyBounded(out, outBytes, formatted.c_str());
  } else {
    SjisCopyBounded(out, outBytes, text.c_str());
  }
}

// A null chip is reported as an unknown failure. The quit is only requested, so control returns to
// the caller, which must still cope with the failed chip.
void ReportChipError(const Chip* chip, const char* entry) {
  char text[512];
  ChipStatusText(chip ? chip->status : kChipUnknownFailure, entry, text, sizeof text);
  ShowMessage(MainWindow, kBoxIconStop, "D3D Error(Chip)", "%s", text);
  WriteDeviceInfo();
  RequestQuit(MainWindow);
}
