/*
 * Converts between the raw bytes of a click-map table and ClickMapFile, copying field by field at
 * fixed offsets, so neither the struct's padding nor the host's byte order reaches the file. The
 * parser and the builder share these offsets, so a change to the layout reaches both.
 */
#include "script/vm/click_map_file.h"

#include <cstring>

#include "platform/files/byte_order.h"

namespace {

constexpr size_t kMaskNameOffset = 4;
// 4 + 13 name bytes = 17, so these words are unaligned; 17 + 255 * 4 = 1037 starts the grid.
constexpr size_t kRegionVarOffset = 17;
constexpr size_t kGridOffset = 1037;
constexpr size_t kGridBytes = size_t(kClickMapRows) * kClickMapColumns;
static_assert(kGridOffset + kGridBytes == kClickMapFileBytes);

}  // namespace

int ParseClickMapFile(const u8* data, size_t size, ClickMapFile* out) {
  if (!data || size < kClickMapFileBytes) return 0;
  out->header = GetU32(data);
  std::memcpy(out->maskName, data + kMaskNameOffset, kClickMapMaskNameBytes);
  // An empty name is refused too. out is already partly written here, so a caller must discard it
  // on 0.
  if (!std::memchr(out->maskName, 0, kClickMapMaskNameBytes) || out->maskName[0] == 0) return 0;
  for (int k = 0; k < kClickMapRegions; ++k) out->regionVar[k] = GetU32(data + kRegionVarOffset + 4 * k);
  std::memcpy(out->grid, data + kGridOffset, kGridBytes);
  return 1;
}

std::vector<u8> BuildClickMapFile(const ClickMapFile& f) {
  std::vector<u8> bytes(kClickMapFileBytes, 0);
  PutU32(bytes.data(), f.header);
  std::memcpy(bytes.data() + kMaskNameOffset, f.maskName, kClickMapMaskNameBytes);
  for (int k = 0; k < kClickMapRegions; ++k) PutU32(bytes.data() + kRegionVarOffset + 4 * k, f.regionVar[k]);
  std::memcpy(bytes.data() + kGridOffset, f.grid, kGridBytes);
  return bytes;
}

