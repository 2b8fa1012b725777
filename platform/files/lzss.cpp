#include "platform/files/lzss.h"

#include <emmintrin.h>

#include <cstring>

namespace {

// The ring of the format is not kept while decoding: output byte k sits at
// ring index (k + 1) mod 4096, so a match at ring position p reads the output
// a constant distance back, d = ((k - p) mod 4096) + 1. Bytes before the start
// of the output stand for the zero-filled ring.
inline size_t MatchDistance(size_t m, u32 pos) { return ((m - pos) & (kLzssRingBytes - 1)) + 1; }

// A match byte by byte: it may reach into the bytes it is producing, and a
// source before the start of the output reads the ring's zeros (only in the
// first 4 KiB of a stream).
void CopyMatchBytes(u8* dst, size_t m, size_t d, u32 len) {
  for (u32 i = 0; i < len; ++i) {
    size_t k = m + i;
    dst[k] = k >= d ? dst[k - d] : 0;
  }
}

// Bytes a fast match may write past its end; later items write over them.
constexpr size_t kMatchSlack = 32;

inline void Copy8(u8* to, const u8* from) {
  u64 v;
  std::memcpy(&v, from, 8);
  std::memcpy(to, &v, 8);
}

inline void Copy16(u8* to, const u8* from) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
}

// A match of len bytes from d back, d at most the bytes already produced,
// with room for kMatchSlack more. Whole words are copied when each word's
// source is complete before it is read: from 8 bytes back on.
inline void CopyMatchFast(u8* out, size_t d, u32 len) {
  const u8* from = out - d;
  if (d >= 16) {
    Copy16(out, from);
    if (len > 16) Copy16(out + 16, from + 16);
  } else if (d >= 8) {
    for (u32 i = 0; i < len; i += 8) Copy8(out + i, from + i);
  } else if (d == 1) {
    // A run of one byte, the commonest match in flat pictures.
    const __m128i v = _mm_set1_epi8(char(from[0]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), v);
  } else {
    for (u32 i = 0; i < len; ++i) out[i] = from[i];
  }
}

// A group of 8 items reads at most 17 bytes and writes at most 8 matches.
constexpr size_t kGroupInBytes = 1 + 8 * 2;
constexpr size_t kGroupOutBytes = 8 * kLzssMaxMatch + kMatchSlack;

}  // namespace

i64 LzssDecode(const u8* src, size_t srcBytes, u8* dst, size_t dstBytes) {
  const u8* in = src;
  const u8* inEnd = src + srcBytes;
  size_t m = 0;  // bytes produced
  for (;;) {
    // Far from both ends a group needs no bounds checks.
    while (size_t(inEnd - in) >= kGroupInBytes && dstBytes - m >= kGroupOutBytes) {
      u32 flags = *in++;
      for (int item = 0; item < 8; ++item, flags >>= 1) {
        if (flags & 1) {
          dst[m++] = *in++;
          continue;
        }
        const u32 b0 = in[0], b1 = in[1];
        in += 2;
        const u32 pos = (b0 << 4) | (b1 >> 4);
        if (pos == 0) return i64(m);
        const u32 len = (b1 & 15) + 2;
        const size_t d = MatchDistance(m, pos);
        if (d <= m) CopyMatchFast(dst + m, d, len);
        else CopyMatchBytes(dst, m, d, len);
        m += len;
      }
    }
    // Near an end, every item is checked.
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
      CopyMatchBytes(dst, m, MatchDistance(m, pos), len);
      m += len;
    }
  }
}

namespace {

constexpr u32 kN = kLzssRingBytes;
constexpr u32 kF = kLzssMaxMatch;
constexpr u32 kNil = 0;     // "no node"; ring position 0 is never inserted
constexpr u32 kRoot = kN;   // the node whose right link holds the tree root

struct LzssTree {
  u8 ring[kN + kF];         // the tail mirrors the head so comparisons need no wrap
  u32 parent[kN + 1];
  u32 left[kN + 1];
  u32 right[kN + 1];
  u32 matchLength;
  u32 matchPosition;
};

void StoreRing(LzssTree& t, u32 i, u8 c) {
  t.ring[i] = c;
  if (i < kF) t.ring[kN + i] = c;
}

// Links node r into p's place and takes p out.
void ReplaceNode(LzssTree& t, u32 p, u32 r) {
  t.parent[r] = t.parent[p];
  t.left[r] = t.left[p];
  t.right[r] = t.right[p];
  if (t.left[p] != kNil) t.parent[t.left[p]] = r;
  if (t.right[p] != kNil) t.parent[t.right[p]] = r;
  u32 q = t.parent[p];
  if (t.right[q] == p) t.right[q] = r;
  else t.left[q] = r;
  t.parent[p] = kNil;
}

void InsertNode(LzssTree& t, u32 r) {
  t.matchLength = 0;
  if (r == 0) return;
  u32 p = t.right[kRoot];
  if (p == kNil) {
    t.right[kRoot] = r;
    t.parent[r] = kRoot;
    t.left[r] = t.right[r] = kNil;
    return;
  }
  for (;;) {
    u32 i = 0;
    int cmp = 0;
    for (; i < kF; ++i) {
      cmp = int(t.ring[r + i]) - int(t.ring[p + i]);
      if (cmp != 0) break;
    }
    if (i >= t.matchLength) {
      t.matchLength = i;
      t.matchPosition = p;
    }
    if (i >= kF) {
      ReplaceNode(t, p, r);
      return;
    }
    u32* child = cmp < 0 ? &t.left[p] : &t.right[p];
    if (*child == kNil) {
      *child = r;
      t.parent[r] = p;
      t.left[r] = t.right[r] = kNil;
      return;
    }
    p = *child;
  }
}

void DeleteNode(LzssTree& t, u32 p) {
  if (t.parent[p] == kNil) return;
  u32 q;
  if (t.right[p] == kNil) {
    q = t.left[p];
  } else if (t.left[p] == kNil) {
    q = t.right[p];
  } else {
    q = t.left[p];
    if (t.right[q] != kNil) {
      while (t.right[q] != kNil) q = t.right[q];
      // Take the predecessor out of its place (it has no right child).
      u32 qp = t.parent[q];
      t.right[qp] = t.left[q];
      if (t.left[q] != kNil) t.parent[t.left[q]] = qp;
      t.left[q] = t.left[p];
      t.parent[t.left[p]] = q;
    }
    t.right[q] = t.right[p];
    t.parent[t.right[p]] = q;
  }
  if (q != kNil) t.parent[q] = t.parent[p];
  u32 pp = t.parent[p];
  if (t.right[pp] == p) t.right[pp] = q;
  else t.left[pp] = q;
  t.parent[p] = kNil;
}

}  // namespace

void LzssEncode(const u8* src, size_t length, std::vector<u8>* out) {
  auto* t = new LzssTree();  // zeroed: empty ring and tree
  size_t next = 0;           // next input byte
  u32 r = 1;
  u32 ahead = 0;
  for (; ahead < kF && next < length; ++ahead) StoreRing(*t, 1 + ahead, src[next++]);
  u8 group[1 + 8 * 2];
  u32 groupBytes = 1;
  u8 mask = 1;
  group[0] = 0;
  if (ahead == 0) {
    out->insert(out->end(), {0, 0, 0});
    delete t;
    return;
  }
  t->right[kRoot] = 1;
  t->parent[1] = kRoot;
  t->matchLength = 0;
  t->matchPosition = 0;
  auto flushIfFull = [&]() {
    mask = u8(mask << 1);
    if (mask == 0) {
      out->insert(out->end(), group, group + groupBytes);
      group[0] = 0;
      groupBytes = 1;
      mask = 1;
    }
  };
  do {
    if (t->matchLength > ahead) t->matchLength = ahead;
    u32 step;
    if (t->matchLength <= 1) {
      group[0] |= mask;
      group[groupBytes++] = t->ring[r];
      step = 1;
    } else {
      u32 v = (t->matchPosition << 4) | (t->matchLength - 2);
      group[groupBytes++] = u8(v >> 8);
      group[groupBytes++] = u8(v);
      step = t->matchLength;
    }
    flushIfFull();
    for (u32 i = 0; i < step; ++i) {
      u32 s = (r + kF) & (kN - 1);
      DeleteNode(*t, s);
      if (next < length) StoreRing(*t, s, src[next++]);
      else --ahead;
      r = (r + 1) & (kN - 1);
      if (ahead != 0) InsertNode(*t, r);
    }
  } while (ahead != 0);
  group[groupBytes++] = 0;
  group[groupBytes++] = 0;
  out->insert(out->end(), group, group + groupBytes);
  delete t;
}

u32 LzssEncodeToFile(const u8* src, size_t length, FILE* file) {
  std::vector<u8> bytes;
  LzssEncode(src, length, &bytes);
  if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return 0;
  return u32(bytes.size());
}
