// A loop range short enough is kept as decoded on the first pass and played
// again from memory: every later pass must be the very samples the decoder
// gives after seeking to the loop start.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/host/host_sound.h"
#include "platform/sound/sound_stream.h"
#include "support/sound_fixture.h"

namespace {

// The bytes of each pass through the stream's own steps, as its thread takes
// them: up to the end of the data, then back to the loop start.
struct Passes {
  std::vector<std::vector<u8>> pcm;
  u32 keptState = 0;  // the kept range's state once the passes are over
};

Passes Decode(std::vector<u8>& ogg, int passes, bool keep) {
  Passes out;
  auto* s = new SoundStream();
  s->entry = ArcStream{u32(ogg.size()), fmemopen(ogg.data(), ogg.size(), "rb"), 0};
  EXPECT_NE(s->entry.file, nullptr);
  s->source = {s->entry.start, s->entry.size, s->entry.file};
  s->device = HostOpenLoopbackSoundDevice(44100);
  EXPECT_NE(s->device, nullptr);
  s->loops = passes - 1;
  if (s->device && OpenOggStream(s)) {
    if (!keep) s->loopPcmState = kLoopPcmOff;
    out.pcm.emplace_back();
    for (int chunks = 0; chunks < 10000; ++chunks) {
      int r = DecodeOggChunk(s);
      out.pcm.back().insert(out.pcm.back().end(), s->pcm.begin(), s->pcm.begin() + s->pcmLength);
      s->chunkReady = 0;
      s->pcmLength = 0;
      if (r != 0) continue;
      if (s->loops == 0 || !JumpToLoopStart(s)) break;
      --s->loops;
      out.pcm.emplace_back();
    }
  }
  out.keptState = s->loopPcmState;
  HostDestroySoundBuffer(s->buffer);
  HostCloseSoundDevice(s->device);
  CloseOggFile(s);
  ArcCloseEntry(&s->entry);
  delete s;
  return out;
}

TEST(SoundLoop, KeptRangeReplaysWhatTheDecoderGivesAfterASeek) {
  struct Case {
    const char* what;
    ToneSpec tone;
    u32 loopStartBytes;
    u32 outroBytes;  // what follows the loop range in the data
    u32 keptState;
  } cases[] = {
      {"loop points", {.hz = 300, .ms = 1500, .comments = {{"LOOPSTART", "12345"}, {"LOOPLENGTH", "30001"}}}, 12345 * 4,
       (66150 - 12345 - 30001) * 4, kLoopPcmReady},
      {"whole stream, mono", {.hz = 300, .ms = 700, .channels = 1, .rate = 22050}, 0, 0, kLoopPcmReplaying},
      // Six seconds do not fit the five-second ring: every pass decodes.
      {"longer than the ring", {.hz = 300, .ms = 6000, .channels = 1, .rate = 8000}, 0, 0, kLoopPcmOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> ogg = ToneOgg(c.tone);
    Passes kept = Decode(ogg, 3, true);
    Passes sought = Decode(ogg, 3, false);
    EXPECT_EQ(kept.keptState, c.keptState);
    ASSERT_EQ(kept.pcm.size(), 3u);
    ASSERT_EQ(sought.pcm.size(), 3u);
    const std::vector<u8> range(kept.pcm[0].begin() + c.loopStartBytes, kept.pcm[0].end());
    ASSERT_FALSE(range.empty());
    EXPECT_TRUE(kept.pcm[1] == range);
    for (int pass = 0; pass < 3; ++pass) EXPECT_TRUE(kept.pcm[size_t(pass)] == sought.pcm[size_t(pass)]) << pass;
    // The last pass goes on to the end of the data after the loop range.
    EXPECT_EQ(kept.pcm[2].size(), range.size() + c.outroBytes);
  }
}

}  // namespace
