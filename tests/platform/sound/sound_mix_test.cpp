// What a listener hears of the sound system: levels, pans, fades, loop
// seams and ends, rendered through the loopback mixer in lockstep with the
// driven clock.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/host_sound.h"
#include "platform/host/host_sound_internal.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_stream.h"
#include "platform/sound/sound_system.h"
#include "support/sound_fixture.h"

namespace {
constexpr double kRms = 0.25 / M_SQRT2;  // a full-volume test tone

struct LevelCase {
  const char* what;
  i32 volume, pan;
};

// The curves the mix levels above are computed through, pinned by hand: a
// tenth of the volume is 33.2 dB down, each side of the pan the same curve.
TEST(SoundMix, VolumeAndPanCurvesInHundredthsOfADecibel) {
  const struct {
    i32 in, volume, pan;
  } cases[] = {
      {1000, 0, 10000},      {500, -999, 999},     {800, -321, 2320},         {250, -1998, 414},
      {100, -3320, 151},     {10, -6640, 14},      {1, -9960, 1},             {0, -10000, 0},
      {-5, -10000, -7},      {2000, 0, 10000},     {-200, -10000, -321},      {-1000, -10000, -10000},
      {-1500, -10000, -10000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VolumeToAttenuation(c.in), c.volume) << c.in;
    EXPECT_EQ(PanToAttenuation(c.in), c.pan) << c.in;
  }
  // 20 dB down is a tenth of the amplitude; the floor is silence.
  EXPECT_NEAR(HostSoundGain(-2000), 0.1, 1e-6);
  EXPECT_NEAR(HostSoundGain(-999), 0.31659, 1e-4);
  EXPECT_EQ(HostSoundGain(-10000), 0.0f);
  EXPECT_EQ(HostSoundGain(0), 1.0f);
}

TEST(SoundMix, EffectPlaysAtItsVolumeAndPan) {
  const LevelCase cases[] = {
      {"full, centred", 1000, 0},      {"half volume", 500, 0},       {"hard left", 1000, -1000},
      {"hard right", 1000, 1000},      {"half right", 800, 500},      {"silent", 0, 0},
  };
  SoundListener ear;
  ear.Archive("se.arc", {{"TONE.OGG", ToneOgg({})}});
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(PlaySeOrVoice(0, "tone.ogg", 0, c.volume, 0, 0, 0, 0, c.pan, 0), 1);
    u32 t = ear.Now();
    ear.Run(600);
    double gain = VolumeGain(c.volume);
    double left = gain * (c.pan > 0 ? HostSoundGain(-PanToAttenuation(c.pan)) : 1.0);
    double right = gain * (c.pan < 0 ? HostSoundGain(PanToAttenuation(c.pan)) : 1.0);
    EXPECT_NEAR(ear.Level(0, t + 200, t + 500), kRms * left, 0.01);
    EXPECT_NEAR(ear.Level(1, t + 200, t + 500), kRms * right, 0.01);
    StopSeSlot(0);
  }
}

TEST(SoundMix, FadesReachTheirLevelsAtTheirTime) {
  SoundListener ear;
  ear.Archive("bgm.arc", {{"SONG.OGG", ToneOgg({.ms = 4000})}});
  // Fade-in from silence over 1 s.
  ASSERT_EQ(PlayBgm("song.ogg", 0, 1000, 1, 1000, -1, 0), 1);
  u32 t = ear.Now();
  ear.Run(1500);
  EXPECT_LT(ear.Level(0, t, t + 100), kRms * 0.2);
  EXPECT_NEAR(ear.Level(0, t + 450, t + 550), kRms * VolumeGain(500), 0.02);
  EXPECT_NEAR(ear.Level(0, t + 1100, t + 1400), kRms, 0.01);
  // Fade-out over 1 s: silent once it is over, and the slot no longer plays.
  FadeOutBgm(0, 1000);
  t = ear.Now();
  ear.Run(1200);
  EXPECT_GT(ear.Level(0, t, t + 100), kRms * 0.5);
  EXPECT_EQ(ear.Level(0, t + 1060, t + 1200), 0.0);
  EXPECT_FALSE(IsBgmPlaying());
}

TEST(SoundMix, LoopRangeRepeatsWithoutGapOrClick) {
  SoundListener ear;
  // 0.5 s of intro, then a 1 s loop range of whole periods; the tone runs on
  // past the range so that a seam on the wrong sample would click.
  ear.Archive("bgm.arc", {{"LOOP.OGG", ToneOgg({.ms = 2000, .comments = {{"LOOPSTART", "22050"}, {"LOOPLENGTH", "44100"}}})}});
  ASSERT_EQ(PlayBgm("loop.ogg", 0, 1000, 0, 0, -1, 0), 1);
  ear.Run(4000);
  // A sine of 441 Hz at a quarter of full scale moves at most 0.0157 a sample.
  double slope = 2 * M_PI * 441 / 44100 * 0.25;
  EXPECT_LT(ear.LargestStep(0, 20, 3900), slope * 1.3);
  for (u32 ms = 100; ms < 3900; ms += 100) EXPECT_NEAR(ear.Level(0, ms, ms + 100), kRms, 0.01) << ms;
  EXPECT_EQ(GetSoundSlotLength(21), (22050 + 44100) * 4);  // the intro and the loop range
  // Position folds back into the range: 3.9 s played is 0.5 + (3.4 mod 1) s in.
  EXPECT_NEAR(GetBgmPosition(), 0.5 + std::fmod(ear.Now() / 1000.0 - 0.5, 1.0), 0.05);
}

TEST(SoundMix, CountedLoopsPlayThreeTimesThenStop) {
  SoundListener ear;
  ear.Archive("se.arc", {{"BEEP.OGG", ToneOgg({.ms = 300})}});
  ASSERT_EQ(PlaySeOrVoice(1, "beep.ogg", 0, 1000, 2, 0, 0, 0, 0, 0), 1);
  ear.Run(1500);
  EXPECT_NEAR(ear.Level(0, 50, 850), kRms, 0.01);
  EXPECT_EQ(ear.Level(0, 950, 1500), 0.0);
  EXPECT_FALSE(IsSoundSlotPlaying(1));
  EXPECT_EQ(GetSoundSlotLength(1), 300 * 441 / 10 * 4);  // one play's bytes of PCM
  EXPECT_EQ(GetSoundSlotLength(9), 0.0f);
}

TEST(SoundMix, PauseHoldsAFadeWhereItWas) {
  SoundListener ear;
  ear.Archive("se.arc", {{"TONE.OGG", ToneOgg({.ms = 8000})}});
  ASSERT_EQ(PlaySeOrVoice(0, "tone.ogg", 0, 1000, 0, 1, 2000, 0, 0, 0), 1);
  ear.Run(990);
  SetAllSoundsPaused(1);
  u32 paused = ear.Now();
  ear.Run(3000);
  EXPECT_EQ(ear.Level(0, paused + 100, paused + 3000), 0.0);
  SetAllSoundsPaused(0);
  u32 t = ear.Now();
  ear.Run(1500);
  // Half-way through the fade on resuming, full 1 s later.
  EXPECT_NEAR(ear.Level(0, t + 15, t + 75), kRms * VolumeGain(500), 0.02);
  EXPECT_NEAR(ear.Level(0, t + 1100, t + 1400), kRms, 0.01);
}

TEST(SoundMix, DelayedStartWaitsAndKeepsQuietWhilePaused) {
  SoundListener ear;
  ear.Archive("se.arc", {{"TONE.OGG", ToneOgg({})}});
  ASSERT_EQ(PlaySeOrVoice(0, "tone.ogg", 0, 1000, 0, 0, 0, 500, 0, 0), 1);
  SetAllSoundsPaused(1);
  ear.Run(1000);
  SetAllSoundsPaused(0);
  ear.Run(1000);
  EXPECT_EQ(ear.Level(0, 0, 1450), 0.0);
  EXPECT_NEAR(ear.Level(0, 1600, 1900), kRms, 0.01);
}

TEST(SoundMix, CrossFadesAndTheCompanionTrack) {
  SoundListener ear;
  ear.Archive("bgm.arc", {{"A.OGG", ToneOgg({.ms = 9000})},
                          {"B.OGG", ToneOgg({.hz = 882, .ms = 9000})},
                          {"B.SUB", ToneOgg({.hz = 882, .ms = 9000, .channels = 1})}});
  ASSERT_EQ(PlayBgm("a.ogg", 0, 1000, 0, 0, -1, 0), 1);
  ear.Run(300);
  // A zero-length cross-fade is instant: the old track is silent at once.
  ASSERT_EQ(PlayBgm("b.ogg", 0, 1000, 1, 0, -1, 0), 1);
  u32 t = ear.Now();
  ear.Run(600);
  EXPECT_NEAR(ear.Level(0, t + 100, t + 500), kRms, 0.01);  // one tone, not two
  EXPECT_EQ(PlayBgm("b.ogg", 1, 1000, 0, 0, -1, 0), 1);       // plays "b.sub"
  EXPECT_TRUE(IsSoundSlotPlaying(22) || IsSoundSlotPlaying(23));
  EXPECT_EQ(PlayBgm("a", 1, 1000, 0, 0, -1, 0), 0);          // too short to have a companion
  EXPECT_EQ(PlayBgm("c.ogg", 0, 1000, 0, 0, -1, 0), 0);      // missing
}

TEST(SoundMix, DamagedOrMissingSoundsStaySilent) {
  SoundListener ear;
  std::vector<u8> ogg = ToneOgg({});
  std::vector<u8> cut(ogg.begin(), ogg.begin() + ogg.size() / 2);
  std::vector<u8> garbage(5000, 0x4F);
  std::vector<u8> flipped = ogg;
  for (size_t i = 200; i < flipped.size(); i += 97) flipped[i] ^= 0x5A;
  ear.Archive("se.arc", {{"CUT.OGG", cut}, {"JUNK.OGG", garbage}, {"FLIP.OGG", flipped}});
  EXPECT_EQ(PlaySeOrVoice(0, "none.ogg", 0, 1000, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(PlaySeOrVoice(1, "junk.ogg", 0, 1000, -1, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(PlaySeOrVoice(2, "cut.ogg", 0, 1000, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(PlaySeOrVoice(3, "flip.ogg", 0, 1000, -1, 0, 0, 0, 0, 0), 1);
  ear.Run(6000);
  EXPECT_FALSE(IsSoundSlotPlaying(1));
  EXPECT_FALSE(IsSoundSlotPlaying(2));  // the half that was there played out
  for (int slot : {-1, 10, 127}) EXPECT_EQ(PlaySeOrVoice(slot, "tone.ogg", 0, 1000, 0, 0, 0, 0, 0, 0), 0);
  StopSeSlot(-3);
}

TEST(SoundMix, OddFormatsAndLoopPointsStillPlay) {
  SoundListener ear;
  ear.Archive("se.arc", {{"LOW.OGG", ToneOgg({.hz = 400, .ms = 2000, .channels = 1, .rate = 8000})},
                         {"FAR.OGG", ToneOgg({.ms = 500, .comments = {{"LOOPSTART", "999999"}, {"LOOPLENGTH", "10"}}})}});
  ASSERT_EQ(PlaySeOrVoice(0, "low.ogg", 0, 1000, 0, 0, 0, 0, 0, 0), 1);
  ASSERT_EQ(PlaySeOrVoice(1, "far.ogg", 0, 1000, -1, 0, 0, 0, 1000, 0), 1);
  ear.Run(1500);
  EXPECT_NEAR(ear.Level(0, 200, 1400), kRms, 0.02);  // the mono 8 kHz tone
  EXPECT_NEAR(ear.Level(1, 200, 1400), kRms * std::sqrt(2.0), 0.02);  // plus the far one, looped whole
}

TEST(SoundMix, ReverbLeavesATailAndIsLetGoAfterIt) {
  SoundListener ear;
  ear.Archive("se.arc", {{"BEEP.OGG", ToneOgg({.ms = 300})}});
  ASSERT_EQ(PlaySeOrVoice(0, "beep.ogg", 0, 1000, 0, 0, 0, 0, 0, 0), 1);
  ear.Run(1000);
  ASSERT_EQ(PlaySeOrVoice(1, "beep.ogg", 0, 1000, 0, 0, 0, 0, 0, 8), 1);  // concert hall
  u32 t = ear.Now();
  ear.Run(1500);
  EXPECT_EQ(ear.Level(0, 400, 1000), 0.0);
  EXPECT_GT(ear.Level(0, t + 400, t + 900), 0.001);
  // The hall's reverb runs in the mixer as long as it exists: it stays while
  // its tail (3.9 s) sounds, goes after it, and comes back for the next voice.
  const HostSoundDevice* host = SoundSystemObject->device->host;
  EXPECT_NE(host->reverbSlot[8], 0u);
  ear.Run(3500);
  EXPECT_EQ(host->reverbSlot[8], 0u);
  EXPECT_LT(ear.Level(0, t + 4400, t + 5000), 1e-4);
  ASSERT_EQ(PlaySeOrVoice(1, "beep.ogg", 0, 1000, 0, 0, 0, 0, 0, 8), 1);
  t = ear.Now();
  ear.Run(1000);
  EXPECT_GT(ear.Level(0, t + 400, t + 900), 0.001);
}
}  // namespace
