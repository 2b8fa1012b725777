// The script's sound commands against what a listener hears and what the
// records keep: music that is not restarted by its own name, effects on the
// five channels and the waits on them, voices and their pans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "state/message_state.h"
#include "message/voices.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_system.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_se_channels.h"
#include "screens/screen_framework.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"
#include "script_fixture.h"
#include "support/sound_fixture.h"

namespace {
constexpr double kRms = 0.25 / M_SQRT2;

class SoundCommands : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ear_ = std::make_unique<SoundListener>();
    ear_->Archive("bgm.arc", {{"SONG.OGG", ToneOgg({.ms = 3000})}, {"SONG.SUB", ToneOgg({.hz = 882, .ms = 3000})}});
    ear_->Archive("se.arc", {{"BEEP.OGG", ToneOgg({.ms = 300})}, {"HUM.OGG", ToneOgg({.ms = 1000})}});
    ear_->Archive("voice.arc", {{"MINA_01.OGG", ToneOgg({.ms = 400, .channels = 1, .rate = 22050})}});
    ClearSoundRecords();
    VoiceBank = 0;
    ScriptGateSeProbe = IsAwaitedSePlaying;
  }
  void TearDown() override {
    ear_.reset();
    ScriptTest::TearDown();
  }
  // Runs one frame of a script made of the lines.
  int Frame(const std::string& text) {
    WriteScript("s", text);
    EXPECT_EQ(LoadScript("s"), 1);
    return Run(HostNow());
  }
  static u32 HostNow() { return 1000; }
  std::unique_ptr<SoundListener> ear_;
};

TEST_F(SoundCommands, MusicByTheSameNameOnlyChangesItsVolume) {
  Frame("  bgm 0, 0, 8, -1, 0, \"song\"\n  yield\n");
  EXPECT_EQ(BgmState.playing, 1u);
  EXPECT_STREQ(BgmState.name, "song.ogg");
  ear_->Run(450);
  // The track at 8 and its companion at 10 - 8, an octave apart.
  EXPECT_NEAR(ear_->Level(0, 200, 450), std::hypot(kRms * VolumeGain(800), kRms * VolumeGain(200)), 0.01);
  u32 toggle = SoundSystemObject->musicToggle[0];
  Frame("  bgm 1, 500, 10, 2, 0, \"SONG.ogg\"\n  bgm_position 1, 2, 3\n  yield\n");
  EXPECT_EQ(SoundSystemObject->musicToggle[0], toggle);  // not started again
  EXPECT_EQ(BgmState.loops, 2);
  u32 t = ear_->Now();
  ear_->Run(300);
  EXPECT_NEAR(ear_->Level(0, t + 100, t + 300), kRms, 0.01);
  EXPECT_EQ(GetScriptVarSigned(1), 0);
  EXPECT_EQ(GetScriptVarSigned(2), 0);
  EXPECT_NEAR(GetScriptVarSigned(3), 450, 40);
  Frame("  bgm_stop 0, 0\n  bgm_position 1, 2, 3\n  yield\n");
  EXPECT_EQ(BgmState.playing, 0u);
  EXPECT_EQ(GetScriptVarSigned(1), -1);
}

TEST_F(SoundCommands, MutedMusicCountsAsPlayingAndNamesThatDoNotFitFail) {
  GameSettings.Mute[0] = 1;
  Frame("  bgm 0, 0, 8, -1, 0, \"song\"\n  bgm_position 1, 2, 3\n  yield\n");
  EXPECT_EQ(BgmState.playing, 1u);
  EXPECT_FALSE(IsBgmPlaying());
  EXPECT_EQ(GetScriptVarSigned(3), -1);
  GameSettings.Mute[0] = 0;
  RestartBgm();  // unmuting starts it
  EXPECT_TRUE(IsBgmPlaying());
  std::string longName(300, 'a');
  Frame("  bgm 0, 0, 8, -1, 0, \"" + longName + "\"\n  se 0, 0, 0, 0, 0, 8, 0, 0, 0, \"" + std::string(17, 'b') +
        "\"\n  voice 0, -1, 0, 0, 0, 0, \"" + std::string(17, 'c') + "\"\n  yield\n");
  EXPECT_EQ(BgmState.playing, 0u);
  EXPECT_EQ(ScriptSeChannels[0].playing, 0u);
  EXPECT_EQ(Boxes().size(), 3u);  // each refused as a failed play, none cut short
}

// A stored name is the name and zeros to the end of its field: save files
// copy the fields whole, so nothing of the buffer it was made in may follow.
TEST(SoundFileNames, FillTheirFieldWithZerosAfterTheName) {
  struct Case {
    const char* name;
    size_t size;
    const char* want;  // null: refused, the buffer untouched
  } cases[] = {
      {"song", 20, "song.ogg"},
      {"song.wav", 20, "song.wav"},
      {"song.sub", 20, "song.sub"},
      {"fifteen_chars_x", 20, "fifteen_chars_x.ogg"},  // exactly fills the field
      {"sixteen_chars_xx", 20, nullptr},
  };
  for (const Case& c : cases) {
    char out[32];
    std::memset(out, 0xAA, sizeof out);
    EXPECT_EQ(MakeSoundFileName(c.name, out, c.size), c.want != nullptr) << c.name;
    const size_t n = c.want ? std::strlen(c.want) : 0;
    EXPECT_EQ(std::string(out, n), c.want ? c.want : "");
    for (size_t i = n; i < sizeof out; ++i) {
      EXPECT_EQ(u8(out[i]), i < c.size && c.want ? 0 : 0xAA) << c.name << " byte " << i;
    }
  }
}

namespace {
// Leaves bytes on the stack where the next handler's buffers will lie.
[[gnu::noinline]] void DirtyTheStack() {
  volatile char junk[8192];
  for (volatile char& b : junk) b = char(0xAA);
}
}  // namespace

TEST_F(SoundCommands, TheRecordsASaveHoldsHaveNothingAfterTheirNames) {
  DirtyTheStack();
  Frame("  bgm 0, 0, 8, -1, 0, \"song\"\n  se 2, -1, 0, 0, 0, 8, 0, 0, 0, \"hum\"\n  yield\n");
  ASSERT_STREQ(BgmState.name, "song.ogg");
  ASSERT_STREQ(ScriptSeChannels[2].name, "hum.ogg");
  for (size_t i = std::strlen(BgmState.name); i < sizeof BgmState.name; ++i)
    ASSERT_EQ(BgmState.name[i], 0) << "music name byte " << i;
  for (size_t i = std::strlen(ScriptSeChannels[2].name); i < sizeof ScriptSeChannels[2].name; ++i)
    ASSERT_EQ(ScriptSeChannels[2].name[i], 0) << "effect name byte " << i;
}

TEST_F(SoundCommands, EffectChannelsAndTheirWaits) {
  // Out-of-range channels touch nothing; -1 stops channels 0-4 only.
  Frame("  se 5, 0, 0, 0, 0, 8, 0, 0, 0, \"beep\"\n  se -2, 0, 0, 0, 0, 8, 0, 0, 0, \"beep\"\n"
        "  se_volume 7, 5, 100\n  se_fade -3, 100\n  se_wait 9\n  yield\n");
  for (int slot = 0; slot < 10; ++slot) EXPECT_FALSE(IsSoundSlotPlaying(slot)) << slot;
  PlaySeOrVoice(5, "hum.ogg", 0, 1000, -1, 0, 0, 0, 0, 0);  // a system sound
  Frame("  se 0, -1, 0, 0, 0, 8, 0, 0, 0, \"hum\"\n  se 4, -1, 0, 0, 0, 8, 0, 0, 0, \"hum\"\n  se_stop -1\n  yield\n");
  EXPECT_FALSE(IsSoundSlotPlaying(0));
  EXPECT_FALSE(IsSoundSlotPlaying(4));
  EXPECT_TRUE(IsSoundSlotPlaying(5));
  // An awaited effect holds the script until it has been heard out.
  EXPECT_EQ(Frame("  se 1, 0, 1, 0, 0, 10, 0, 0, 0, \"beep\"\n  var 1, 7, 0, 1\n  yield\n"), 1);
  EXPECT_EQ(ScriptSeChannels[1].awaitEnd, 1u);
  EXPECT_EQ(IsAwaitedSePlaying(), 1);
  ear_->Run(450);
  EXPECT_EQ(IsAwaitedSePlaying(), 0);
  EXPECT_EQ(ScriptSeChannels[1].awaitEnd, 0u);
  // A wait on a sound that has ended, or on one whose name is refused, sets
  // nothing but still ends the frame.
  for (const char* wait : {"  se_wait 1\n", "  se 1, 0, 1, 0, 0, 10, 0, 0, 0, \"bbbbbbbbbbbbbbbbb\"\n"}) {
    SCOPED_TRACE(wait);
    EXPECT_EQ(Frame(std::string(wait) + "  var 1, 7, 0, 2\n  yield\n"), 1);
    EXPECT_EQ(ScriptSeChannels[1].awaitEnd, 0u);
    EXPECT_EQ(GetScriptVarSigned(7), 0);  // the line after the wait has not run
  }
}

TEST_F(SoundCommands, SkippingStartsOnlyEndlessEffectsAndALoadStartsThemAgain) {
  MessageState.skip = 1;
  EXPECT_EQ(Frame("  se 1, -1, 0, 0, 0, 8, 0, 50, 3, \"hum\"\n  se 0, 0, 1, 0, 0, 8, 0, 0, 0, \"beep\"\n"
                  "  var 1, 7, 0, 1\n  yield\n"),
            1);
  EXPECT_EQ(GetScriptVarSigned(7), 0);  // the wait still ended the frame
  EXPECT_FALSE(IsSoundSlotPlaying(0));
  EXPECT_TRUE(IsSoundSlotPlaying(1));
  EXPECT_EQ(IsAwaitedSePlaying(), 0);  // a wait on a sound never started ends at once
  MessageState.skip = 0;
  // What a save would hold, after a damaged one made it through the reader.
  ScriptSeChannels[1].pan = 99999;
  std::memcpy(ScriptSeChannels[2].name, "..\\x.ogg", 9);
  ScriptSeChannels[2].playing = ScriptSeChannels[2].endless = 1;
  SanitizeSoundRecords();
  EXPECT_EQ(ScriptSeChannels[1].pan, 1000);
  EXPECT_EQ(ScriptSeChannels[2].playing, 0u);
  DestroySeChannels();
  EXPECT_FALSE(IsSoundSlotPlaying(1));
  RestoreSeChannels();
  EXPECT_TRUE(IsSoundSlotPlaying(1));
  EXPECT_FALSE(IsSoundSlotPlaying(0));
}

TEST_F(SoundCommands, VoiceWithoutASpeakerOnStagePlaysCentred) {
  PanTable = {};
  Frame("  voice 0, -1, 0, 0, 101, 0, \"MINA_01\"\n  yield\n");
  EXPECT_STREQ(LastVoiceName, "MINA_01.ogg");
  EXPECT_EQ(LipSync[0].active, 1u);
  EXPECT_EQ(LipSync[0].character, 0u);
  EXPECT_TRUE(IsVoiceBankPlaying());
  ear_->Run(300);
  EXPECT_NEAR(ear_->Level(0, 100, 300), kRms, 0.01);
  EXPECT_NEAR(ear_->Level(1, 100, 300), kRms, 0.01);
  // The second voice goes to the bank's second channel; a kind outside the
  // table plays nothing.
  std::vector<bool> before;
  for (int slot = 0; slot < kSoundSlots; ++slot) before.push_back(IsSoundSlotPlaying(slot));
  LipSync[0].active = 0;
  Frame("  voice2 0, -1, 0, 0, -100, 0, \"MINA_01\"\n  voice 0, -1, 0, 7, 0, 0, \"MINA_01\"\n  yield\n");
  const int second = 10 + int(VoiceChannelTable[(VoiceBank ^ 1) * 4 + 2]);
  EXPECT_TRUE(IsSoundSlotPlaying(second));
  EXPECT_EQ(LipSync[0].active, 0u);
  for (int slot = 0; slot < kSoundSlots; ++slot) {
    const bool started = IsSoundSlotPlaying(slot) && !before[size_t(slot)];
    EXPECT_EQ(started, slot == second) << slot;
  }
}
}  // namespace
