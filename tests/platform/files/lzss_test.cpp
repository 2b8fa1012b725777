#include <gtest/gtest.h>

#include <cstdio>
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
