// The pan goes into the samples as a ring is handed to the mixer, four
// frames at a time: every sample must come out as the plain rule has it,
// the sample times the side's gain rounded to nearest, extremes included.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/host/host_sound.h"

namespace {

TEST(HostRingPan, EverySampleIsTheSampleTimesItsGainRounded) {
  struct Case {
    u32 channels;
    i32 pan;  // hundredths of a decibel
  } cases[] = {{2, 0}, {2, -600}, {2, 1300}, {1, 0}, {1, -2500}, {1, 10000}};
  constexpr u32 kRate = 44100, kFrames = kRate;  // one second: many segments, none a multiple of four frames
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, pan " << c.pan);
    HostSoundDevice* d = HostOpenLoopbackSoundDevice(kRate);
    ASSERT_NE(d, nullptr);
    std::vector<i16> pcm(size_t(kFrames) * c.channels);
    u32 x = 12345;
    for (i16& s : pcm) {
      x = x * 1103515245u + 12345u;
      s = i16(x >> 16);
    }
    for (size_t i = 0; i < 8 && i < pcm.size(); ++i) pcm[i] = (i & 1) ? 32767 : -32768;
    HostSoundBuffer* b = HostCreateSoundBuffer(d, c.channels, kRate, kFrames * c.channels * 2, true);
    ASSERT_NE(b, nullptr);
    HostSoundBufferWrite(b, 0, pcm.data(), u32(pcm.size() * 2));
    HostSoundBufferSetPan(b, c.pan);
    HostSoundBufferPlay(b);
    std::vector<float> out(size_t(kFrames) * 2);
    HostRenderSound(d, out.data(), kFrames);
    const float gl = c.pan > 0 ? HostSoundGain(-c.pan) : 1.0f, gr = c.pan < 0 ? HostSoundGain(c.pan) : 1.0f;
    int wrong = 0;
    for (u32 f = 0; f < kFrames; ++f) {
      float l = pcm[size_t(f) * c.channels], r = pcm[size_t(f) * c.channels + c.channels - 1];
      wrong += std::lrint(out[size_t(f) * 2] * 32768.0f) != std::lrint(l * gl);
      wrong += std::lrint(out[size_t(f) * 2 + 1] * 32768.0f) != std::lrint(r * gr);
    }
    EXPECT_EQ(wrong, 0);
    HostDestroySoundBuffer(b);
    HostCloseSoundDevice(d);
  }
}

}  // namespace
