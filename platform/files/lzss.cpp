#include "platform/files/lzss.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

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

// The encoder's search tree over the ring: every position of the window is a
// node keyed by the 17 bytes that start there. Walking down to a new position
// meets the positions nearest to its bytes, and of equally long matches the
// one met last on the walk is taken, so the same input always gives the same
// stream as the engine's files have always held.
constexpr u32 kN = kLzssRingBytes;
constexpr u32 kF = kLzssMaxMatch;
constexpr u16 kNil = 0;    // "no node"; ring position 0 is never a node
constexpr u32 kRoot = kN;  // the node whose right link holds the tree root

struct LzssNode {
  u16 parent, left, right, unused;
};

struct LzssTree {
  // The ring, its first 16 bytes repeated after its end so that a key reads
  // straight on and a 16-byte load never wraps.
  alignas(16) u8 ring[kN + 16 + 16];
  LzssNode node[kN + 1];
  u16 replacedBy[kN];  // the newer position that took a node's place, by key
};

inline void StoreRing(LzssTree& t, u32 i, u8 c) {
  t.ring[i] = c;
  if (i < kF - 1) t.ring[kN + i] = c;
}

// Bytes the keys at r and p share (at most 17); *order < 0 when r's key sorts
// before p's at the first difference.
inline u32 CompareKeys(const u8* ring, u32 r, u32 p, int* order) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ring + r));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ring + p));
  const u32 same = u32(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
  u32 i = same != 0xFFFF ? u32(__builtin_ctz(~same)) : 16;
  if (i == 16 && ring[r + 16] == ring[p + 16]) return kF;
  *order = int(ring[r + i]) - int(ring[p + i]);
  return i;
}

inline u16& LinkTo(LzssTree& t, u32 p) {
  LzssNode& up = t.node[t.node[p].parent];
  return up.right == p ? up.right : up.left;
}

// Puts r where p stands (same parent, children and side); p leaves the tree.
void ReplaceNode(LzssTree& t, u32 p, u32 r) {
  LzssNode& np = t.node[p];
  t.node[r] = {np.parent, np.left, np.right, 0};
  if (np.left != kNil) t.node[np.left].parent = u16(r);
  if (np.right != kNil) t.node[np.right].parent = u16(r);
  LinkTo(t, p) = u16(r);
  np.parent = kNil;
  t.replacedBy[p] = u16(r);
}

// Inserts position r; returns the longest match length with its position.
// guess is a position whose key may equal r's: the tree holds one node per
// key, and the walk to r would end on it with a full match, so a guess that
// proves right stands for the walk.
u32 InsertNode(LzssTree& t, u32 r, u32 guess, u32* position) {
  if (r == 0) return 0;
  t.replacedBy[r] = kNil;
  for (int hops = 0; guess != kNil && t.node[guess].parent == kNil && hops < 4; ++hops) guess = t.replacedBy[guess];
  if (guess != kNil && guess != r && t.node[guess].parent != kNil) {
    int order = 0;
    if (CompareKeys(t.ring, r, guess, &order) == kF) {
      *position = guess;
      ReplaceNode(t, guess, r);
      return kF;
    }
  }
  u32 best = 0;
  u32 p = t.node[kRoot].right;
  if (p == kNil) {
    t.node[kRoot].right = u16(r);
    t.node[r] = {u16(kRoot), kNil, kNil, 0};
    return 0;
  }
  for (;;) {
    int order = 0;
    const u32 i = CompareKeys(t.ring, r, p, &order);
    if (i >= best) {
      best = i;
      *position = p;
    }
    if (i >= kF) {
      ReplaceNode(t, p, r);
      return best;
    }
    u16& child = order < 0 ? t.node[p].left : t.node[p].right;
    if (child == kNil) {
      child = u16(r);
      t.node[r] = {u16(p), kNil, kNil, 0};
      return best;
    }
    p = child;
  }
}

void DeleteNode(LzssTree& t, u32 p) {
  LzssNode& np = t.node[p];
  if (np.parent == kNil) return;
  u32 q;
  if (np.right == kNil) {
    q = np.left;
  } else if (np.left == kNil) {
    q = np.right;
  } else {
    q = np.left;
    if (t.node[q].right != kNil) {
      while (t.node[q].right != kNil) q = t.node[q].right;
      // The predecessor leaves its place (it has no right child).
      LzssNode& nq = t.node[q];
      t.node[nq.parent].right = nq.left;
      if (nq.left != kNil) t.node[nq.left].parent = nq.parent;
      nq.left = np.left;
      t.node[np.left].parent = u16(q);
    }
    t.node[q].right = np.right;
    t.node[np.right].parent = u16(q);
  }
  if (q != kNil) t.node[q].parent = np.parent;
  LinkTo(t, p) = u16(q);
  np.parent = kNil;
}

}  // namespace

void LzssEncode(const u8* src, size_t length, std::vector<u8>* out) {
  if (length == 0) {
    out->insert(out->end(), {0, 0, 0});
    return;
  }
  // Kept for the thread's next call: fresh pages cost more than clearing.
  thread_local std::unique_ptr<LzssTree> tree;
  if (!tree) tree = std::make_unique<LzssTree>();
  LzssTree& t = *tree;
  std::memset(&t, 0, sizeof t);
  out->reserve(out->size() + length + length / 8 + 8);
  size_t next = 0;  // the next input byte
  u32 r = 1;
  u32 ahead = 0;
  for (; ahead < kF && next < length; ++ahead) StoreRing(t, 1 + ahead, src[next++]);
  t.node[kRoot].right = 1;
  t.node[1].parent = u16(kRoot);
  u32 matchLength = 0, matchPosition = 0;
  u8 group[1 + 8 * 2];
  u32 groupBytes = 1;
  u8 mask = 1;
  group[0] = 0;
  do {
    if (matchLength > ahead) matchLength = ahead;
    u32 step;
    if (matchLength <= 1) {
      group[0] |= mask;
      group[groupBytes++] = t.ring[r];
      step = 1;
    } else {
      const u32 v = (matchPosition << 4) | (matchLength - 2);
      group[groupBytes++] = u8(v >> 8);
      group[groupBytes++] = u8(v);
      step = matchLength;
    }
    mask = u8(mask << 1);
    if (mask == 0) {
      out->insert(out->end(), group, group + groupBytes);
      group[0] = 0;
      groupBytes = 1;
      mask = 1;
    }
    for (u32 i = 0; i < step; ++i) {
      const u32 s = (r + kF) & (kN - 1);
      DeleteNode(t, s);
      if (next < length) StoreRing(t, s, src[next++]);
      else --ahead;
      r = (r + 1) & (kN - 1);
      if (ahead == 0) continue;
      // After a full match at q the key at r most likely starts at q + 1.
      const u32 guess = matchLength == kF ? (matchPosition + 1) & (kN - 1) : kNil;
      matchLength = InsertNode(t, r, guess, &matchPosition);
    }
  } while (ahead != 0);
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
