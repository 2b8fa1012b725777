// System data files of any bytes and length: the globals take whole fields
// only, and a keyword flag never leaves 0-2.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "state/keyword_flags.h"
#include "screens/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Short inputs reach the later fields when placed at their offsets.
  static std::vector<u8> file(kSystemDataBytes);
  size_t at = size > 0 ? (data[0] % 6) : 0;
  const size_t offsets[6] = {kSystemDataPlayTimeAt,      kSystemDataVariablesAt,    kSystemDataReadFlagsAt,
                             kSystemDataMessageCountsAt, kSystemDataChoiceCountsAt, kSystemDataKeywordsAt};
  size_t start = offsets[at];
  size_t n = size < kSystemDataBytes - start ? size : kSystemDataBytes - start;
  std::fill(file.begin(), file.end(), 0);
  std::copy(data, data + n, file.begin() + start);
  DecodeSystemData(file.data(), start + n);
  for (int k = 0; k < kKeywordCount; ++k)
    if (KeywordReadFlags[k] > 2) abort();
  return 0;
}
