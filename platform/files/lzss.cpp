#include "platform/files/lzss.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

// The ring of the format is not kept while decoding: output byte k sits at
// ring index (k + 1) mod 4096, so a match at ring position p reads the output
// a constant distance back, d = ((k - p) mod 4096) + 1. Bytes before the start
// of the output stand for the zero-filled ring.
i64 LzssDecode(const u8* src, size_t srcBytes, u8* dst, size_t dstBytes) {
  const u8* in = src;
  const u8* inEnd = src + srcBytes;
  size_t m = 0;  // bytes produced
  for (;;) {
    if (in >= inEnd) return -1;
    u32 flags = *in++;
    for (int item = 0; item < 8; ++item, flags >>= 1) {
      if (flags & 1) {
        if (in >= inEnd || m >= dstBytes) return -1;
        dst[m++] = *in++;
        continue;
      }
      if (inEnd - in < 2) return -1;
      u32 b0 = in[0], b1 = in[1];
      in += 2;
      u32 pos = (b0 << 4) | (b1 >> 4);
      if (pos == 0) return i64(m);
      u32 len = (b1 & 15) + 2;
      if (dstBytes - m < len) return -1;
      size_t d = ((m - pos) & (kLzssRingBytes - 1)) + 1;
      u8* out = dst + m;
      if (d <= m) {
        const u8* from = out - d;
        if (d >= len) {
          memcpy(out, from, len);
        } else {
          // The match reaches into the bytes it is producing.
          for (u32 i = 0; i < len; ++i) out[i] = from[i];
        }
      } else {
        for (u32 i = 0; i < len; ++i) {
          size_t k = m + i;
          out[i] = k >= d ? dst[k - d] : 0;
        }
      }
      m += len;
    }
  }
}

namespace {

// A match may start no further back than this: the ring keeps the window and
// the bytes being looked ahead at, and ring position 0 cannot be named.
constexpr u32 kMaxDistance = kLzssRingBytes - kLzssMaxMatch;
constexpr u32 kHashBits = 13;
constexpr i32 kNone = -1;

// Input byte k sits at ring index (k + 1) mod 4096; index 0 is the end item's
// and never a match source.
inline bool RingZero(size_t k) { return ((k + 1) & (kLzssRingBytes - 1)) == 0; }

template <u32 N>
inline u32 HashBytes(const u8* p) {
  u64 v = 0;
  std::memcpy(&v, p, N);
  return u32((v * 0x9E3779B97F4A7C15ull) >> (64 - kHashBits));
}

// Length of the common start of a and b, at most cap (<= 17).
inline u32 CommonLength(const u8* a, const u8* b, u32 cap) {
  u32 n = 0;
  if (cap >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    u32 same = u32(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (same != 0xFFFF) return u32(__builtin_ctz(~same));
    n = 16;
  }
  while (n < cap && a[n] == b[n]) ++n;
  return n;
}

// Chains of the earlier positions in the window by a hash of their first 2, 3
// and kLongKey bytes. The long chain is short even where the data has few
// distinct bytes, and holds every position that can give a long match.
constexpr u32 kLongKey = 8;
struct LzssChain {
  i32 head[1u << kHashBits];  // newest input index per hash
  i32 prev[kLzssRingBytes];   // the one before it, by index mod 4096
};
struct LzssChains {
  LzssChain pair, short3, longer;
};

inline void Link(LzssChain& c, u32 h, size_t j) {
  c.prev[j & (kLzssRingBytes - 1)] = c.head[h];
  c.head[h] = i32(j);
}

// The longest match with src[k..] among the chain's positions from lowest on,
// better than *best; stops at stopAt.
inline void Search(const LzssChain& c, u32 h, const u8* src, size_t k, size_t lowest, u32 cap, u32 stopAt,
                   u32* best, size_t* bestAt) {
  for (i32 j = c.head[h]; j != kNone && size_t(j) >= lowest; j = c.prev[j & (kLzssRingBytes - 1)]) {
    const u8* cand = src + j;
    // Only a candidate that also matches the byte past the best so far can
    // beat it.
    if (*best >= 2 && cand[*best] != src[k + *best]) continue;
    u32 n = CommonLength(cand, src + k, cap);
    if (n > *best) {
      *best = n;
      *bestAt = size_t(j);
      if (n >= stopAt) return;
    }
  }
}

}  // namespace

// Greedy: at each byte the longest match within the window (ties go to the
// nearest), a literal when no match of two bytes exists. The chains hold every
// position, so the longest match is always found and the output is as small as
// an exhaustive search makes it; a match of the full 17 bytes ends the search.
void LzssEncode(const u8* src, size_t length, std::vector<u8>* out) {
  if (length == 0) {
    out->insert(out->end(), {0, 0, 0});
    return;
  }
  // Kept for the thread's next call: fresh pages cost more than the search.
  thread_local std::unique_ptr<LzssChains> chains;
  if (!chains) chains = std::make_unique<LzssChains>();
  LzssChains* c = chains.get();
  for (LzssChain* chain : {&c->pair, &c->short3, &c->longer}) std::fill(std::begin(chain->head), std::end(chain->head), kNone);
  size_t inserted = 0;  // positions before this are in the chains
  auto insertUpTo = [&](size_t end) {
    for (; inserted < end; ++inserted) {
      size_t j = inserted;
      if (RingZero(j) || j + 2 > length) continue;
      Link(c->pair, HashBytes<2>(src + j), j);
      if (j + 3 > length) continue;
      Link(c->short3, HashBytes<3>(src + j), j);
      if (j + kLongKey <= length) Link(c->longer, HashBytes<kLongKey>(src + j), j);
    }
  };
  out->reserve(out->size() + length + length / 8 + 8);
  u8 group[1 + 8 * 2];
  u32 groupBytes = 1;
  u8 mask = 1;
  group[0] = 0;
  size_t k = 0;
  while (k < length) {
    insertUpTo(k);
    u32 cap = u32(std::min<size_t>(kLzssMaxMatch, length - k));
    u32 best = 0;
    size_t bestAt = 0;
    // The byte at ring index 0 goes out as a literal, which keeps every
    // stream the length the engine's files have always had.
    if (cap >= 2 && !RingZero(k)) {
      const size_t lowest = k > kMaxDistance ? k - kMaxDistance : 0;
      // Every position that matches kLongKey bytes or more is in the long
      // chain; only when none does can the best be a shorter match.
      if (cap >= kLongKey) Search(c->longer, HashBytes<kLongKey>(src + k), src, k, lowest, cap, cap, &best, &bestAt);
      if (cap >= 3 && best < kLongKey)
        Search(c->short3, HashBytes<3>(src + k), src, k, lowest, cap, std::min(cap, kLongKey - 1), &best, &bestAt);
      if (best < 2) Search(c->pair, HashBytes<2>(src + k), src, k, lowest, 2, 2, &best, &bestAt);
    }
    if (best < 2) {
      group[0] |= mask;
      group[groupBytes++] = src[k];
      best = 1;
    } else {
      u32 v = u32((bestAt + 1) & (kLzssRingBytes - 1)) << 4 | (best - 2);
      group[groupBytes++] = u8(v >> 8);
      group[groupBytes++] = u8(v);
    }
    k += best;
    mask = u8(mask << 1);
    if (mask == 0) {
      out->insert(out->end(), group, group + groupBytes);
      group[0] = 0;
      groupBytes = 1;
      mask = 1;
    }
  }
  group[groupBytes++] = 0;
  group[groupBytes++] = 0;
  out->insert(out->end(), group, group + groupBytes);
}

u32 LzssEncodeToFile(const u8* src, size_t length, FILE* file) {
  std::vector<u8> bytes;
  LzssEncode(src, length, &bytes);
  if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return 0;
  return u32(bytes.size());
}
