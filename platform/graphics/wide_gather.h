// Eight 32-bit pixels fetched by their indexes with the wider vector unit.
// Only for files whose functions are compiled for that unit and called when
// the processor has it. Eight plain loads put together are faster here than
// the unit's own gather instruction.
#pragma once
#include <immintrin.h>

#include <cstring>

#include "platform/host/kelt_types.h"

__attribute__((target("avx2"))) inline __m256i GatherPixels8(const u8* base, __m256i index) {
  const __m128i lo = _mm256_castsi256_si128(index), hi = _mm256_extracti128_si256(index, 1);
  const u64 i01 = u64(_mm_cvtsi128_si64(lo)), i23 = u64(_mm_extract_epi64(lo, 1));
  const u64 i45 = u64(_mm_cvtsi128_si64(hi)), i67 = u64(_mm_extract_epi64(hi, 1));
  auto at = [base](u64 i) {
    i32 v;
    memcpy(&v, base + size_t(u32(i)) * 4, 4);
    return v;
  };
  __m128i r0 = _mm_cvtsi32_si128(at(i01));
  r0 = _mm_insert_epi32(r0, at(i01 >> 32), 1);
  r0 = _mm_insert_epi32(r0, at(i23), 2);
  r0 = _mm_insert_epi32(r0, at(i23 >> 32), 3);
  __m128i r1 = _mm_cvtsi32_si128(at(i45));
  r1 = _mm_insert_epi32(r1, at(i45 >> 32), 1);
  r1 = _mm_insert_epi32(r1, at(i67), 2);
  r1 = _mm_insert_epi32(r1, at(i67 >> 32), 3);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(r0), r1, 1);
}
