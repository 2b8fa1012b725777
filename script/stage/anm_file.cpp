/*
 * Converts plane animations between the packed file bytes and the block held in memory. Decoding
 * also derives each sequence's frame count, while encoding writes just the name and the sequences,
 * so running state and frame records do not reach the file.
 */
#include "script/stage/anm_file.h"

#include <algorithm>
#include <cstring>

#include "platform/files/byte_order.h"

namespace {

u32 CountEntries(const AnimSequence& s) {
  for (u32 i = 0; i < kAnimEntries; ++i)
    if (s.frame[i] == kAnimEndMarker) return i;
  return kAnimEntries;
}

}  // namespace

int DecodeAnm(const u8* data, size_t size, PlaneAnimBlock* out) {
  if (!data || !out || size < 13) return 0;
  memset(out, 0, sizeof *out);
  memcpy(out->name, data, 13);
  out->name[13] = 0;
  size_t pos = 13;
  for (int s = 0; s < kAnimSequences; ++s) {
    AnimSequence& seq = out->sequences[s];
    // What a short file does not hold stays empty: an empty list.
    std::fill(std::begin(seq.frame), std::end(seq.frame), kAnimEndMarker);
    if (pos + 4 <= size) seq.loop = GetU32(data + pos);
    // Moves on even when the loop word was missing, so sequence s starts at 13 + 1204 * s whatever
    // the file's length.
    pos += 4;
    for (int e = 0; e < kAnimEntries; ++e, pos += 12) {
      // An entry with fewer than 12 bytes left is dropped whole.
      if (pos + 12 > size) continue;
      seq.frame[e] = GetU32(data + pos);
      seq.durationMs[e] = GetU32(data + pos + 4);
      seq.fadePercent[e] = GetU32(data + pos + 8);
    }
    out->states[s].frameCount = CountEntries(seq);
  }
  return 1;
}

std::vector<u8> EncodeAnm(const PlaneAnimBlock& block) {
  std::vector<u8> out(13, 0);
  memcpy(out.data(), block.name, strnlen(block.name, 13));
  for (const AnimSequence& seq : block.sequences) {
    AppendU32(&out, seq.loop);
    for (int e = 0; e < kAnimEntries; ++e) {
      AppendU32(&out, seq.frame[e]);
      AppendU32(&out, seq.durationMs[e]);
      AppendU32(&out, seq.fadePercent[e]);
    }
  }
  return out;
}
