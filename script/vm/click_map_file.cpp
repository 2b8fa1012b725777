#include "script/vm/click_map_file.h"

#include <cstring>

namespace {

constexpr size_t kMaskNameOffset = 4;
constexpr size_t kRegionVarOffset = 17;
constexpr size_t kGridOffset = 1037;
constexpr size_t kGridBytes = size_t(kClickMapRows) * kClickMapColumns;
static_assert(kGridOffset + kGridBytes == kClickMapFileBytes);

u32 Le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
void PutLe32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

}  // namespace

int ParseClickMapFile(const u8* data, size_t size, ClickMapFile* out) {
  if (!data || size < kClickMapFileBytes) return 0;
  out->header = Le32(data);
  std::memcpy(out->maskName, data + kMaskNameOffset, kClickMapMaskNameBytes);
  if (!std::memchr(out->maskName, 0, kClickMapMaskNameBytes) || out->maskName[0] == 0) return 0;
  for (int k = 0; k < kClickMapRegions; ++k) out->regionVar[k] = Le32(data + kRegionVarOffset + 4 * k);
  std::memcpy(out->grid, data + kGridOffset, kGridBytes);
  return 1;
}

std::vector<u8> BuildClickMapFile(const ClickMapFile& f) {
  std::vector<u8> bytes(kClickMapFileBytes, 0);
  PutLe32(bytes.data(), f.header);
  std::memcpy(bytes.data() + kMaskNameOffset, f.maskName, kClickMapMaskNameBytes);
  for (int k = 0; k < kClickMapRegions; ++k) PutLe32(bytes.data() + kRegionVarOffset + 4 * k, f.regionVar[k]);
  std::memcpy(bytes.data() + kGridOffset, f.grid, kGridBytes);
  return bytes;
}

