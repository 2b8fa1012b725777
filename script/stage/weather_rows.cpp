// How much of each row of a particle mask holds something, taken once from
// the mask: a row with nothing is passed over without a look at its bytes,
// and a row mostly set (a solid cell) is blended eight pixels a step rather
// than searched for its set bytes.
#include "script/stage/weather.h"
#include "script/stage/weather_internal.h"

#include <new>
#include <vector>

struct MaskRowTable {
  const MaskBuffer* owner = nullptr;  // the mask the table describes
  const u8* plane = nullptr;          // its plane and size when the table was made
  u32 width = 0;
  u32 height = 0;
  std::vector<u32> setBytes;  // by row: how many bytes are not 0
};

namespace {

// One table for each mask drawn since the weather was last released; a
// frame's particles hold pointers to them while it is drawn.
constexpr int kMaxTables = 2 * kWeatherMaskCount;
MaskRowTable Tables[kMaxTables];
int TableCount = 0;

bool Make(const MaskBuffer& mask, MaskRowTable* t) {
  t->owner = &mask;
  t->plane = mask.plane;
  t->width = mask.width;
  t->height = mask.height;
  try {
    t->setBytes.assign(mask.height, 0);
  } catch (const std::bad_alloc&) {
    t->owner = nullptr;
    return false;
  }
  for (u32 y = 0; y < mask.height; ++y) {
    const u8* row = mask.plane + size_t(y) * mask.width;
    u32 n = 0;
    for (u32 x = 0; x < mask.width; ++x) n += row[x] != 0;
    t->setBytes[y] = n;
  }
  return true;
}

}  // namespace

const MaskRowTable* MaskRowsFor(const MaskBuffer& mask) {
  if (!mask.plane || mask.width == 0 || mask.height == 0) return nullptr;
  for (int i = 0; i < TableCount; ++i) {
    MaskRowTable& t = Tables[i];
    if (t.owner != &mask) continue;
    if (t.plane == mask.plane && t.width == mask.width && t.height == mask.height) return &t;
    // Loaded again since: the table is the new mask's.
    return Make(mask, &t) ? &t : nullptr;
  }
  if (TableCount == kMaxTables || !Make(mask, &Tables[TableCount])) return nullptr;
  return &Tables[TableCount++];
}

u32 MaskRowSetBytes(const MaskRowTable& t, u32 row) { return row < t.height ? t.setBytes[row] : 0; }

void ForgetMaskRows() {
  for (MaskRowTable& t : Tables) t = MaskRowTable{};
  TableCount = 0;
}
