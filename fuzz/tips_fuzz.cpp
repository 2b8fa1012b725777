// Reads random bytes as "tips.dat": a file the reader takes gives ids inside
// the flag table and strings that end inside the text area; one it refuses
// leaves the database empty.
#include <cstdlib>
#include <cstring>
#include <string>

#include "screens/tips_file.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  TipsFile tips;
  std::string why;
  const int ok = ParseTips(data, size, &tips, &why);
  const char* begin = tips.text.data();
  const char* end = begin + tips.text.size();
  for (int g = 0; g < kTipGroups; ++g) {
    if (tips.ids[g].size() != tips.count[g] || (!ok && tips.count[g] != 0)) std::abort();
    for (u32 i = 0; i < tips.count[g]; ++i) {
      if (tips.ids[g][i] >= u32(kKeywordCount)) std::abort();
      const u32 pages = TipPageCount(&tips, i32(tips.ids[g][i]));
      for (i64 n = -1; n <= i64(pages) && n < 64; ++n) {
        const char* s = GetTipString(&tips, g, int(i), int(n));
        if (n == i64(pages)) {
          if (s) std::abort();
          continue;
        }
        if (!s || s < begin || s >= end || !memchr(s, 0, size_t(end - s))) std::abort();
      }
    }
  }
  if (!ok && (!tips.text.empty() || why.empty())) std::abort();
  return 0;
}
