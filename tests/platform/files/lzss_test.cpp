#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "platform/files/lzss.h"

namespace {

std::vector<u8> Encode(const std::string& s) {
  std::vector<u8> out;
  LzssEncode(reinterpret_cast<const u8*>(s.data()), s.size(), &out);
  return out;
}

std::vector<u8> Decode(const std::vector<u8>& stream, size_t capacity) {
  std::vector<u8> out(capacity);
  i64 n = LzssDecode(stream.data(), stream.size(), out.data(), out.size());
  if (n < 0) return {0xEE};
  out.resize(size_t(n));
  return out;
}

TEST(Lzss, KnownStreams) {
  struct Case {
    std::string input;
    std::vector<u8> stream;
  } cases[] = {
      {"", {0x00, 0x00, 0x00}},
      {"abc", {0x07, 0x61, 0x62, 0x63, 0x00, 0x00}},
      {"aaaa", {0x01, 0x61, 0x00, 0x11, 0x00, 0x00}},
      {"abcabcabcabc", {0x07, 0x61, 0x62, 0x63, 0x00, 0x17, 0x00, 0x00}},
      // Eight literals fill a group; the end item then stands alone.
      {"abcdefgh", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.input), c.stream) << c.input;
    std::vector<u8> back = Decode(c.stream, c.input.size());
    EXPECT_EQ(std::string(back.begin(), back.end()), c.input);
  }
}

// The encoder written out plainly from its description: a ring with its
// indexes taken modulo 4,096, a search tree of parent and child links where 0
// is "none" and node 4,096 holds the root, keys compared byte by byte.
std::vector<u8> ReferenceEncode(const std::vector<u8>& in) {
  const int N = 4096, F = 17, kHolder = N;
  std::vector<int> ring(N, 0), parent(N + 1, 0), left(N + 1, 0), right(N + 1, 0);
  int matchLength = 0, matchPosition = 0;
  auto replaceChildOfParent = [&](int p, int with) {
    int up = parent[p];
    if (right[up] == p) right[up] = with;
    else left[up] = with;
  };
  auto insert = [&](int r) {
    matchLength = 0;
    if (r == 0) return;
    int p = right[kHolder];
    if (p == 0) {
      right[kHolder] = r;
      parent[r] = kHolder;
      left[r] = right[r] = 0;
      return;
    }
    for (;;) {
      int i = 0;
      while (i < F && ring[(r + i) % N] == ring[(p + i) % N]) ++i;
      if (i >= matchLength) {
        matchLength = i;
        matchPosition = p;
      }
      if (i == F) {
        parent[r] = parent[p];
        left[r] = left[p];
        right[r] = right[p];
        if (left[p]) parent[left[p]] = r;
        if (right[p]) parent[right[p]] = r;
        replaceChildOfParent(p, r);
        parent[p] = 0;
        return;
      }
      int& child = ring[(r + i) % N] < ring[(p + i) % N] ? left[p] : right[p];
      if (child == 0) {
        child = r;
        parent[r] = p;
        left[r] = right[r] = 0;
        return;
      }
      p = child;
    }
  };
  // Takes node p out; returns what stands in its place.
  std::function<void(int)> remove = [&](int p) {
    if (parent[p] == 0) return;
    int q;
    if (right[p] == 0) {
      q = left[p];
    } else if (left[p] == 0) {
      q = right[p];
    } else {
      q = left[p];
      while (right[q]) q = right[q];
      if (q != left[p]) {
        remove(q);  // the predecessor has no right child: its left one moves up
        left[q] = left[p];
        parent[left[p]] = q;
      }
      right[q] = right[p];
      parent[right[p]] = q;
    }
    if (q) parent[q] = parent[p];
    replaceChildOfParent(p, q);
    parent[p] = 0;
  };
  std::vector<u8> out;
  size_t next = 0;
  int ahead = 0;
  while (ahead < F && next < in.size()) ring[1 + ahead++] = in[next++];
  if (ahead == 0) return {0, 0, 0};
  int r = 1;
  right[kHolder] = 1;
  parent[1] = kHolder;
  std::vector<u8> group{0};
  int bit = 0;
  while (ahead > 0) {
    if (matchLength > ahead) matchLength = ahead;
    int step = 1;
    if (matchLength <= 1) {
      group[0] = u8(group[0] | 1 << bit);
      group.push_back(u8(ring[r]));
    } else {
      int v = matchPosition << 4 | (matchLength - 2);
      group.push_back(u8(v >> 8));
      group.push_back(u8(v));
      step = matchLength;
    }
    if (++bit == 8) {
      out.insert(out.end(), group.begin(), group.end());
      group = {0};
      bit = 0;
    }
    for (int k = 0; k < step; ++k) {
      int s = (r + F) % N;
      remove(s);
      if (next < in.size()) ring[s] = in[next++];
      else --ahead;
      r = (r + 1) % N;
      if (ahead > 0) insert(r);
    }
  }
  group.push_back(0);
  group.push_back(0);
  out.insert(out.end(), group.begin(), group.end());
  return out;
}

// Of two equally long matches the one the tree's walk meets last is taken,
// which is not always the nearer one.
TEST(Lzss, TiesGoToTheMatchTheTreeMeetsLast) {
  const std::vector<u8> smallest = {0x00, 0x00, 0x00, 0x61, 0x00, 0x00};
  std::vector<u8> stream;
  LzssEncode(smallest.data(), smallest.size(), &stream);
  EXPECT_EQ(stream, ReferenceEncode(smallest));
  // Worked by hand: the last two zeros copy ring position 1 (the tree's
  // root, whose key shares three bytes with theirs, the ring's zeros after
  // the input counted), not the nearest two zeros at position 2.
  EXPECT_EQ(stream, (std::vector<u8>{0x05, 0x00, 0x00, 0x10, 0x61, 0x00, 0x10, 0x00, 0x00}));
  EXPECT_EQ(Decode(stream, smallest.size()), smallest);

  std::mt19937 rng(11);
  for (int n = 0; n < 300; ++n) {
    // Few distinct bytes give many equally long matches; some inputs pass
    // the ring's size, so that positions leave the tree as well.
    const size_t len = n < 200 ? rng() % 200 : 4000 + rng() % 6000;
    const u32 letters = 2 + rng() % 3;
    std::vector<u8> in(len);
    for (u8& b : in) b = u8(rng() % letters);
    if (n % 3 == 0)
      for (size_t i = 0; i + 40 < len; i += 37) in[i + rng() % 30] = u8(0x61 + rng() % 2);
    std::vector<u8> mine;
    LzssEncode(in.data(), in.size(), &mine);
    ASSERT_EQ(mine, ReferenceEncode(in)) << "input " << n << ", " << len << " bytes";
    ASSERT_EQ(Decode(mine, len), in) << "input " << n;
  }
}

TEST(Lzss, MatchReachesIntoItsOwnOutput) {
  // One literal, then a match of 17 from the position just written: each
  // copied byte must be the one produced a step before.
  std::vector<u8> stream = {0x01, 'z', 0x00, 0x1F, 0x00, 0x00};
  std::vector<u8> out = Decode(stream, 18);
  EXPECT_EQ(out, std::vector<u8>(18, 'z'));
}

TEST(Lzss, MatchBeforeTheStartReadsTheZeroRing) {
  // Position 100 has never been written: the ring's zeros come out.
  std::vector<u8> stream = {0x01, 'q', 0x06, 0x42, 0x00, 0x00};
  std::vector<u8> out = Decode(stream, 5);
  EXPECT_EQ(out, (std::vector<u8>{'q', 0, 0, 0, 0}));
}

TEST(Lzss, RoundTripsOfManyLengths) {
  std::mt19937 rng(7);
  for (size_t len : {size_t(1), size_t(2), size_t(16), size_t(17), size_t(18), size_t(255), size_t(4095),
                     size_t(4096), size_t(4097), size_t(10000), size_t(70001)}) {
    std::vector<u8> random(len), runs(len);
    for (size_t i = 0; i < len; ++i) {
      random[i] = u8(rng());
      runs[i] = u8((i / 37) % 5 == 0 ? rng() % 4 : (i / 300) & 0xFF);
    }
    for (const std::vector<u8>* in : {&random, &runs}) {
      std::vector<u8> stream;
      LzssEncode(in->data(), in->size(), &stream);
      EXPECT_EQ(Decode(stream, len), *in) << "length " << len;
    }
  }
  for (u32 w : {1u, 7u, 64u, 333u}) {
    std::vector<u8> pic = TestPicturePlanes(w, 97, w);
    std::vector<u8> stream;
    LzssEncode(pic.data(), pic.size(), &stream);
    if (w >= 64) {
      EXPECT_LT(stream.size(), pic.size());
    }
    EXPECT_EQ(Decode(stream, pic.size()), pic) << "width " << w;
  }
}

// The format decoded through its 4,096-byte ring, one byte at a time: what
// the fast decoder must give for any stream and destination size.
i64 RingDecode(const std::vector<u8>& src, u8* dst, size_t dstBytes) {
  std::vector<u8> ring(kLzssRingBytes, 0);
  size_t in = 0, m = 0;
  u32 r = 1;
  auto put = [&](u8 c) {
    dst[m++] = c;
    ring[r] = c;
    r = (r + 1) & (kLzssRingBytes - 1);
  };
  for (;;) {
    if (in >= src.size()) return -1;
    u32 flags = src[in++];
    for (int item = 0; item < 8; ++item, flags >>= 1) {
      if (flags & 1) {
        if (in >= src.size() || m >= dstBytes) return -1;
        put(src[in++]);
        continue;
      }
      if (src.size() - in < 2) return -1;
      u32 pos = (u32(src[in]) << 4) | (src[in + 1] >> 4), len = (src[in + 1] & 15u) + 2;
      in += 2;
      if (pos == 0) return i64(m);
      if (dstBytes - m < len) return -1;
      for (u32 i = 0; i < len; ++i) put(ring[(pos + i) & (kLzssRingBytes - 1)]);
    }
  }
}

TEST(Lzss, EveryDistanceAndLengthMatchesTheRing) {
  std::mt19937 rng(11);
  std::vector<std::vector<u8>> streams;
  // Random bytes: matches from every ring position, many before the output's
  // start, and end items anywhere.
  for (int k = 0; k < 300; ++k) {
    std::vector<u8> s(size_t(rng() % 3000));
    for (u8& b : s) b = u8(rng());
    streams.push_back(s);
  }
  // Well-formed streams that walk every distance from 1 to 40 with every
  // length, after enough literals that the fast path copies them.
  for (u32 d = 1; d <= 40; ++d) {
    std::vector<u8> s;
    size_t m = 0;
    for (int g = 0; g < 30; ++g) {
      s.push_back(0xFF);
      for (int i = 0; i < 8; ++i, ++m) s.push_back(u8(rng()));
    }
    for (u32 len = 2; len <= kLzssMaxMatch; ++len) {
      s.push_back(0x00);
      for (int i = 0; i < 8; ++i) {
        u32 pos = u32((m + 1 - d) & (kLzssRingBytes - 1));
        if (pos == 0) pos = 1;  // not the end item; any distance will do
        s.push_back(u8(pos >> 4));
        s.push_back(u8((pos << 4) | (len - 2)));
        m += len;
      }
    }
    s.insert(s.end(), {0x00, 0x00, 0x00});
    streams.push_back(s);
  }
  for (size_t n = 0; n < streams.size(); ++n) {
    const std::vector<u8>& s = streams[n];
    // Room for everything, and a destination that ends at a random point.
    for (size_t cap : {size_t(70000), size_t(rng() % 6000)}) {
      std::vector<u8> want(cap + 1, 0xAB), got(cap + 1, 0xAB);
      i64 expected = RingDecode(s, want.data(), cap);
      ASSERT_EQ(LzssDecode(s.data(), s.size(), got.data(), cap), expected) << "stream " << n << " cap " << cap;
      if (expected >= 0) {
        ASSERT_TRUE(std::equal(want.begin(), want.begin() + expected, got.begin())) << "stream " << n;
      }
      EXPECT_EQ(got[cap], 0xAB) << "wrote past the destination, stream " << n;
    }
  }
}

// The items of a stream: (literal byte) or (ring position, length).
struct LzssItem {
  bool literal;
  u32 value;   // the byte, or the ring position
  u32 length;  // 1 for a literal
};
std::vector<LzssItem> Items(const std::vector<u8>& stream) {
  std::vector<LzssItem> items;
  size_t i = 0;
  while (i < stream.size()) {
    u32 flags = stream[i++];
    for (int b = 0; b < 8 && i < stream.size(); ++b, flags >>= 1) {
      if (flags & 1) {
        items.push_back({true, stream[i++], 1});
        continue;
      }
      if (i + 2 > stream.size()) return items;
      u32 pos = u32(stream[i]) << 4 | stream[i + 1] >> 4;
      u32 len = (stream[i + 1] & 15) + 2;
      i += 2;
      if (pos == 0) return items;
      items.push_back({false, pos, len});
    }
  }
  return items;
}

TEST(Lzss, EncoderFindsTheLongestMatchAcrossTheWholeWindow) {
  std::mt19937 rng(3);
  struct Case {
    const char* what;
    size_t distance;     // how far back the 17-byte copy lies
    u32 expectedLength;  // of the item at the copy
  } cases[] = {
      {"near", 40, 17},
      // Many short matches lie nearer than the long one; the long one wins.
      {"far, behind near short ones", 4000, 17},
      {"at the window's edge", 4079, 17},
      {"just beyond the window", 4080, 0},
  };
  for (const Case& c : cases) {
    // Random bytes over two letters hold many 3- to 8-byte repeats; the block
    // of 17 distinct bytes is copied once, distance bytes later.
    std::vector<u8> in(c.distance + 17 + 50);
    for (u8& b : in) b = u8('a' + rng() % 2);
    for (size_t i = 0; i < 17; ++i) in[10 + i] = in[10 + c.distance + i] = u8('A' + i);
    // A byte found nowhere else before the copy, so that an item starts there.
    in[9 + c.distance] = 'y';
    std::vector<u8> stream;
    LzssEncode(in.data(), in.size(), &stream);
    ASSERT_EQ(Decode(stream, in.size()), in) << c.what;
    size_t at = 0;
    u32 lengthAtCopy = 0;
    for (const LzssItem& item : Items(stream)) {
      EXPECT_NE(item.value, 0u);
      if (at == 10 + c.distance) lengthAtCopy = item.literal ? 0 : item.length;
      // No item reads more than the window back.
      if (!item.literal) {
        size_t source = (item.value + kLzssRingBytes - 1) % kLzssRingBytes;
        size_t back = (at - source) % kLzssRingBytes;
        EXPECT_LE(back == 0 ? kLzssRingBytes : back, kLzssRingBytes - kLzssMaxMatch) << c.what;
      }
      at += item.length;
    }
    EXPECT_EQ(lengthAtCopy, c.expectedLength) << c.what;
  }
}

TEST(Lzss, DamagedStreamsAreRefused) {
  std::vector<u8> stream = Encode("hello hello hello hello");
  std::vector<u8> out(64);
  // Cut anywhere before the end item: the stream runs out.
  for (size_t cut = 0; cut + 1 < stream.size(); ++cut)
    EXPECT_EQ(LzssDecode(stream.data(), cut, out.data(), out.size()), -1) << cut;
  // A destination one byte short of the output.
  EXPECT_EQ(LzssDecode(stream.data(), stream.size(), out.data(), 22), -1);
  EXPECT_EQ(LzssDecode(stream.data(), stream.size(), out.data(), 23), 23);
}

TEST(Lzss, EncodeToFileWritesTheSameBytes) {
  std::vector<u8> pic = TestPicturePlanes(40, 30);
  std::vector<u8> expected;
  LzssEncode(pic.data(), pic.size(), &expected);
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(LzssEncodeToFile(pic.data(), pic.size(), f), expected.size());
  rewind(f);
  std::vector<u8> back(expected.size() + 1);
  EXPECT_EQ(fread(back.data(), 1, back.size(), f), expected.size());
  back.resize(expected.size());
  EXPECT_EQ(back, expected);
  fclose(f);
}

}  // namespace
