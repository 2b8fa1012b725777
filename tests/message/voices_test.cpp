// Voices: banks that let a new line start while the old one fades, the
// per-character settings, and pans that follow the speaker's picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "message/backlog.h"
#include "state/message_state.h"
#include "message/voices.h"
#include "state/user_settings.h"
#include "platform/sound/sound_system.h"
#include "script/stage/stage_planes.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_sound.h"
#include "support/sound_fixture.h"

namespace {
// The settings and stage these tests change, put back after each.
class Voices : public ::testing::Test {
 protected:
  // LipSync, Backlog, ChoiceMenu and MessageState are neither saved nor reset by this fixture, so
  // what a test leaves in them carries over into the next one.
  void SetUp() override {
    settings_ = GameSettings;
    std::memcpy(planes_, StagePlanes, sizeof planes_);
  }
  // PanTable and VoiceBank go back to empty and bank 0, not to the values they had before the
  // test.
  void TearDown() override {
    GameSettings = settings_;
    std::memcpy(StagePlanes, planes_, sizeof planes_);
    PanTable = {};
    VoiceBank = 0;
  }
  GameSettingsBlock settings_;
  StagePlane planes_[kPlaneCount];
};

// Builds the bytes ParsePanTable reads: a 4-byte count, then the raw records. The count is written
// as given and not compared with the entries, so a test can make the header claim more than
// follows it.
std::vector<u8> PanFile(u32 count, const std::vector<PanEntry>& entries) {
  std::vector<u8> out(4);
  std::memcpy(out.data(), &count, 4);
  for (const PanEntry& e : entries) {
    const u8* p = reinterpret_cast<const u8*>(&e);
    out.insert(out.end(), p, p + sizeof e);
  }
  return out;
}

TEST_F(Voices, PanTableIsBoundedByItsBytes) {
  PanEntry e = {-120, "MINA_A", "MINA_"};
  std::vector<u8> ok = PanFile(1, {e});
  std::vector<u8> lying = PanFile(0xFFFFFFFFu, {e, e});
  std::vector<u8> unended = ok;
  // The offset skips the 4-byte count and the 4-byte xOffset. The 28 bytes cover both string
  // fields and their terminators, so the lengths 12 and 14 expected below show that the parser
  // ends each string inside its own field.
  std::memset(unended.data() + 4 + 4, 'X', 28);  // both strings fill their fields
  PanTableData t;
  EXPECT_EQ(ParsePanTable(ok.data(), ok.size(), &t), 1);
  ASSERT_EQ(t.count, 1u);
  EXPECT_EQ(t.entries[0].xOffset, -120);
  EXPECT_STREQ(t.entries[0].voicePrefix, "MINA_");
  // The result is 0 because the claimed count does not fit the bytes, yet the two whole records
  // that are there stay usable.
  EXPECT_EQ(ParsePanTable(lying.data(), lying.size(), &t), 0);
  EXPECT_EQ(t.count, 2u);  // what the file holds, not what it claims
  // Three bytes cannot hold the count. The table still has 2 entries from the call before, so a
  // count of 0 shows that a failed parse empties it.
  EXPECT_EQ(ParsePanTable(lying.data(), 3, &t), 0);
  EXPECT_EQ(t.count, 0u);
  ParsePanTable(unended.data(), unended.size(), &t);
  EXPECT_EQ(std::strlen(t.entries[0].picture), 12u);
  EXPECT_EQ(std::strlen(t.entries[0].voicePrefix), 14u);
}

TEST_F(Voices, SpeakerAndVolumeTables) {
  std::memset(&GameSettings, 0, sizeof GameSettings);
  // Each entry holds ten times its own index, so a returned volume names the entry that was read:
  // 60 is entry 6, 230 is entry 23.
  for (int i = 0; i < kVolumeEntries; ++i) GameSettings.Volume[i] = u32(i * 10);
  GameSettings.Mute[4] = 1;
  GameSettings.Mute[5 + 1] = 1;
  struct Case {
    const char* file;
    int character;
  } names[] = {{"MINA_0001.ogg", 0}, {"min_02.ogg", 0}, {"touy_0001.ogg", 1}, {"NARR01", 17},
               {"MIN", 18},          {"", 18},          {"zzz.ogg", 18}};
  // Letter case does not matter, and both MINA_ and min_ lead to character 0. A name that matches
  // no character gives 18, and so does MIN, which is too short to match.
  for (const Case& c : names) EXPECT_EQ(FindVoiceCharacter(c.file), c.character) << c.file;
  EXPECT_EQ(GetVoiceVolumeSetting(0, 1), 60);   // character entry 5 + 1
  EXPECT_EQ(GetVoiceVolumeSetting(6, 1), 40);   // general voice entry 4
  EXPECT_EQ(GetVoiceVolumeSetting(8, 18), 230); // anyone else: entry 23
  // A first argument of 9 and the characters 19 and -1 have no volume entry and read as 0.
  // Character 18, which stands for anyone else, is the last one with an entry.
  EXPECT_EQ(GetVoiceVolumeSetting(9, 0), 0);
  EXPECT_EQ(GetVoiceVolumeSetting(0, 19), 0);
  EXPECT_EQ(GetVoiceVolumeSetting(0, -1), 0);
  EXPECT_TRUE(IsVoiceMuted(0, 1));
  EXPECT_FALSE(IsVoiceMuted(0, 0));
  // With 1 as the first argument the general entry 4 decides, so this is muted although character
  // 0 has no mute of its own. The same character with 0 above is not muted.
  EXPECT_TRUE(IsVoiceMuted(1, 0));
  EXPECT_FALSE(IsVoiceMuted(2, 1));
  EXPECT_FALSE(IsVoiceMuted(0, 40));
}

TEST_F(Voices, PlanePanFollowsThePictureAndStaysInRange) {
  struct Case {
    const char* what;
    i32 left, width, xOffset, pan;
  } cases[] = {
      {"centred picture", 440, 400, 0, 523},  // 440 / 840
      {"left edge", -300, 400, 100, -476},    // -400 / 840
      {"far right", 5000, 400, 0, 1000},
      {"far left", -5000, 400, 0, -1000},
      {"rectangle from a damaged save", 100, -1280, 0, 0},
  };
  // Pans are in thousandths, cut towards zero and held within -1000 to 1000: 440 * 1000 / 840 is
  // 523. For a width of 400 the divisor 840 equals (1280 + 400) / 2. The same sum for a width of
  // -1280 is 0, and that case has to come out as pan 0.
  for (const Case& c : cases) {
    // The drawn rectangle is 10 wide in each case while the expected pans depend on c.width, so
    // the width has to come from srcRect.
    StagePlanes[2].dstRect = {c.left, 0, c.left + 10, 10};
    StagePlanes[2].srcRect = {0, 0, c.width, 10};
    EXPECT_EQ(ComputePlanePan(2, c.xOffset), c.pan) << c.what;
  }
  EXPECT_EQ(ComputePlanePan(7, 0), 0);
  EXPECT_EQ(ComputePlanePan(-1, 0), 0);
}

TEST_F(Voices, SpeakerFoundThroughThePanTable) {
  std::vector<u8> file = PanFile(2, {{50, "TOUYA_A", "TOUY_"}, {-20, "MINA_A", "MINA_"}});
  ASSERT_EQ(ParsePanTable(file.data(), file.size(), &PanTable), 1);
  std::memset(StagePlanes, 0, sizeof StagePlanes);
  StagePlanes[3].present = 1;
  // The plane's name is in lower case and the table's picture is MINA_A, so the match must ignore
  // case.
  std::strcpy(StagePlanes[3].name, "mina_a");
  StagePlanes[3].dstRect = {840, 0, 1240, 720};
  StagePlanes[3].srcRect = {0, 0, 400, 720};
  i32 x = 0, plane = 0;
  EXPECT_EQ(GetSpeakerPan("MINA_0001.ogg", StagePlanes, &x, &plane), 1000);  // (840 + 20) / 840, clamped
  EXPECT_EQ(x, -20);
  EXPECT_EQ(plane, 3);
  // The TOUY_ prefix is in the table, but its picture TOUYA_A is on no plane, so there is no
  // position to take a pan from.
  EXPECT_EQ(GetSpeakerPan("TOUY_0001.ogg", StagePlanes, &x, &plane), kNoSpeakerPan);
  PanTable = {};
  EXPECT_EQ(GetSpeakerPan("MINA_0001.ogg", StagePlanes, &x, &plane), kNoSpeakerPan);
}

TEST_F(Voices, NextLineStartsOnTheOtherBankWhileTheOldOneFades) {
  SoundListener ear;
  ear.Archive("voice.arc", {{"MINA_01.OGG", ToneOgg({.ms = 2000, .channels = 1, .rate = 22050})},
                            {"TOUY_01.OGG", ToneOgg({.hz = 882, .ms = 2000, .channels = 1, .rate = 22050})}});
  VoiceBank = 0;
  // Entry 0 of VoiceChannelTable is the first channel of bank 0 and entry 4 the first of bank 1.
  // They play in slots 10 and 14, the two checked after the fade.
  ASSERT_EQ(PlaySeOrVoice(int(VoiceChannelTable[0]), "MINA_01.OGG", 1, 1000, 0, 0, 0, 0, 0, 0), 1);
  ear.Run(300);
  EXPECT_TRUE(IsVoiceBankPlaying());
  // Besides starting the fade, this call moves VoiceBank to the other bank, so the next line can
  // start without cutting off the old one.
  FadeOutVoiceBank(0);
  EXPECT_EQ(VoiceBank, 1u);
  ASSERT_EQ(PlaySeOrVoice(int(VoiceChannelTable[4]), "TOUY_01.OGG", 1, 1000, 0, 0, 0, 0, 0, 0), 1);
  u32 t = ear.Now();
  ear.Run(300);
  // Heard from the pass the command ran in; both sound during the 75 ms
  // fade, and after it only the new line does.
  EXPECT_GT(ear.Level(0, t, t + 15), 0.25 / M_SQRT2 * 1.1);
  // One tone alone has an RMS level of 0.25 / sqrt 2, about 0.177. Asking for 1.1 times that,
  // about 0.194, can only be met while both lines sound.
  EXPECT_GT(ear.Level(0, t, t + 30), 0.25 / M_SQRT2 * 1.1);
  EXPECT_NEAR(ear.Level(0, t + 120, t + 300), 0.25 / M_SQRT2, 0.01);
  EXPECT_FALSE(IsSoundSlotPlaying(10));
  EXPECT_TRUE(IsSoundSlotPlaying(14));
  // Muting the speaker's group silences the line at once.
  LipSync[0].character = 1;
  // The group mute also writes into GameSettings.Mute: character 1 belongs to group 0, so entry 6
  // is set and entry 5 stays clear. The fixture puts the settings back.
  SetVoiceGroupMute(0, 1);
  ear.Run(150);
  EXPECT_FALSE(IsVoiceBankPlaying());
  EXPECT_EQ(GameSettings.Mute[5 + 1], 1u);
  EXPECT_EQ(GameSettings.Mute[5 + 0], 0u);  // character 0 is in the other group
}

// A mute of one character, from the settings screen or a group switch,
// fades that character's lines and leaves the other voice of the page on.
TEST_F(Voices, MutingACharacterFadesOnlyTheirLines) {
  // Kept by hand because the fixture does not restore LipSync.
  const LipSyncRecord lipSync[2] = {LipSync[0], LipSync[1]};
  struct Case {
    int character;
    bool firstPlays, secondPlays;
  } cases[] = {{1, false, true}, {0, true, false}, {5, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    SoundListener ear;
    ear.Archive("voice.arc", {{"MINA_01.OGG", ToneOgg({.ms = 2000, .channels = 1, .rate = 22050})},
                              {"TOUY_01.OGG", ToneOgg({.hz = 882, .ms = 2000, .channels = 1, .rate = 22050})}});
    ASSERT_EQ(PlaySeOrVoice(0, "MINA_01.OGG", 1, 1000, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(PlaySeOrVoice(1, "TOUY_01.OGG", 1, 1000, 0, 0, 0, 0, 0, 0), 1);
    // These records disagree with the file names: by name MINA_01 is character 0, but its channel
    // is given character 1 here. The fade goes by LipSync, so character 1 stops the first line,
    // character 0 the second, and character 5, who has no line, stops neither.
    LipSync[0].character = 1;
    LipSync[1].character = 0;
    ear.Run(100);
    FadeCharacterVoices(c.character);
    ear.Run(150);
    EXPECT_EQ(IsSoundSlotPlaying(VoiceChannelSlot(0)) != 0, c.firstPlays);
    EXPECT_EQ(IsSoundSlotPlaying(VoiceChannelSlot(1)) != 0, c.secondPlays);
  }
  LipSync[0] = lipSync[0];
  LipSync[1] = lipSync[1];
}

TEST_F(Voices, PanOfPlayingVoicesFollowsTheSetting) {
  SoundListener ear;
  ear.Archive("voice.arc", {{"MINA_01.OGG", ToneOgg({.ms = 3000, .channels = 1, .rate = 22050})}});
  VoiceBank = 0;
  LipSync[0] = {};
  LipSync[0].pan = -100;
  ASSERT_EQ(PlaySeOrVoice(0, "MINA_01.OGG", 1, 1000, 0, 0, 0, 0, 0, 0), 1);
  UpdateVoicePans();
  ear.Run(600);
  EXPECT_EQ(ear.Level(1, 300, 600), 0.0);  // hard left
  GameSettings.DisablePan = 1;
  // The record still holds pan -100. With DisablePan set, the update must centre the voice that is
  // already playing, so both sides become equally loud. Measuring starts 300 ms later to leave out
  // the change itself.
  UpdateVoicePans();
  u32 t = ear.Now();
  ear.Run(600);
  EXPECT_NEAR(ear.Level(1, t + 300, t + 600), ear.Level(0, t + 300, t + 600), 0.005);
  GameSettings.DisablePan = 0;
}
// GetPendingVoiceLength answers in three ways: -1 when no voice should time the text, 0 when one
// is given but has no stream yet, and otherwise the length of its decoded samples in bytes.
TEST_F(Voices, PendingVoiceLengthTimesTheTextUnlessMutedOrCleared) {
  SoundListener ear;
  ear.Archive("voice.arc", {{"MINA_01.OGG", ToneOgg({.ms = 2000, .channels = 1, .rate = 22050})}});
  ClearBacklog();
  VoiceBank = 0;
  EXPECT_EQ(GetPendingVoiceLength(), -1) << "no voice given for the next message";
  RecordBacklog(0, "MINA_01.OGG", 0, 0, 0);
  EXPECT_EQ(GetPendingVoiceLength(), 0) << "given but not sounding: no stream to measure";
  ASSERT_EQ(PlaySeOrVoice(0, "MINA_01.OGG", 1, 1000, 0, 0, 0, 0, 0, 0), 1);
  // 2 seconds of 22050 mono samples at 2 bytes each make 88200 bytes, and the tolerance is 1
  // percent, 882 bytes.
  EXPECT_NEAR(GetPendingVoiceLength(), 2 * 22050 * 2, 2 * 22050 * 2 / 100);  // 16-bit samples
  GameSettings.Mute[5 + FindVoiceCharacter("MINA_01.OGG")] = 1;
  EXPECT_EQ(GetPendingVoiceLength(), -1);
  // The mute is taken off before the voice is cleared, so the -1 below can come only from the
  // clearing.
  GameSettings.Mute[5 + FindVoiceCharacter("MINA_01.OGG")] = 0;
  ClearPendingVoice1();
  EXPECT_EQ(GetPendingVoiceLength(), -1);
  ClearBacklog();
}

// A backlog holding one entry, with Mina's voice as its voice 1.
BacklogEntry& OneVoicedEntry() {
  ClearBacklog();
  // With both at 1, entries[0] is the newest entry, the one that ReplayVoice(0, ...) and
  // CanReplayPageVoice look at.
  Backlog.count = Backlog.writeIndex = 1;
  BacklogEntry& e = Backlog.entries[0];
  e.voice1 = BacklogVoice{.has = 1};
  std::strcpy(e.voice1.file, "MINA_01.OGG");
  return e;
}

// The newest backlog entry's voices played again with the backlog screen
// closed: voice 1 and voice 2, or from the bar the last extra record's voice
// and its voice-2 copy; each is left out by its own mute setting. The new
// bank's slots tell which played: 14 first voice, 15 second voice (character
// voices), 17 a general second voice.
TEST_F(Voices, ReplayLeavesOutEachMutedVoiceOnItsOwn) {
  SoundListener ear;
  const auto tone = ToneOgg({.ms = 2000, .channels = 1, .rate = 22050});
  ear.Archive("voice.arc", {{"MINA_01.OGG", tone}, {"MINA_02.OGG", tone}, {"TOUY_01.OGG", tone}, {"TOUY_02.OGG", tone}});
  const int mina = 5 + FindVoiceCharacter("MINA_01.OGG"), touya = 5 + FindVoiceCharacter("TOUY_01.OGG");
  ASSERT_NE(mina, touya);
  struct Case {
    const char* what;
    int fromBar;
    void (*edit)(BacklogEntry*);
    std::vector<int> muted;
    std::vector<int> playing;
  };
  const Case cases[] = {
      {"both voices", 0, nullptr, {}, {14, 15}},
      {"voice 1's speaker muted", 0, nullptr, {mina}, {15}},
      {"the extra record and its copy", 1, nullptr, {}, {14, 15}},
      {"the extra voice's speaker muted: its copy still plays", 1, nullptr, {mina}, {15}},
      {"the copy's speaker muted: the extra voice alone", 1, nullptr, {touya}, {14}},
      {"a general copy under the general entry", 1, [](BacklogEntry* e) { e->extraVoice[0].voice2Kind = 1; }, {4},
       {14}},
      {"a general copy, only its speaker muted", 1, [](BacklogEntry* e) { e->extraVoice[0].voice2Kind = 1; },
       {touya}, {14, 17}},
      {"a record without a voice plays nothing", 1, [](BacklogEntry* e) { e->extraVoice[0].hasVoice = 0; }, {}, {}},
      {"no extra record: the bar plays voices 1 and 2", 1, [](BacklogEntry* e) { e->extraVoiceCount = 0; }, {},
       {14, 15}},
  };
  for (const Case& c : cases) {
    BacklogEntry& e = OneVoicedEntry();
    e.voice2 = BacklogVoice{.has = 1};
    std::strcpy(e.voice2.file, "TOUY_01.OGG");
    e.extraVoiceCount = 1;
    BacklogExtraVoice& x = e.extraVoice[0];
    x.hasVoice = x.voice2Has = 1;
    std::strcpy(x.file, "MINA_02.OGG");
    std::strcpy(x.voice2File, "TOUY_02.OGG");
    if (c.edit) c.edit(&e);
    // Every case starts silent and on bank 0, so the replay goes to bank 1 and its slots 14 to 17.
    // Without this, voices of the case before would show up in the list.
    for (int slot = 10; slot < 18; ++slot) StopSoundSlot(slot);
    VoiceBank = 0;
    std::memset(GameSettings.Mute, 0, sizeof GameSettings.Mute);
    for (int m : c.muted) GameSettings.Mute[m] = 1;
    // The result is 1 even in the case where nothing sounds, so only the list of slots tells which
    // voices were started.
    EXPECT_EQ(ReplayVoice(0, c.fromBar), 1) << c.what;
    std::vector<int> playing;
    for (int slot = 10; slot < 18; ++slot)
      if (IsSoundSlotPlaying(slot)) playing.push_back(slot);
    EXPECT_EQ(playing, c.playing) << c.what;
  }
  for (int slot = 10; slot < 18; ++slot) StopSoundSlot(slot);
  ClearBacklog();
}

// The bar's voice button: the newest entry's voice 1, unless a choice menu
// is open, timed typing runs or that voice is muted by its own entry.
TEST_F(Voices, PageVoiceCanBeReplayedUnlessMutedOrBusy) {
  const int mina = 5 + FindVoiceCharacter("MINA_01.OGG");
  struct Case {
    const char* what;
    void (*edit)(BacklogEntry*);
    int mute;  // -1 none
    int expected;
  };
  const Case cases[] = {
      {"a voice", nullptr, -1, 1},
      {"no entry", [](BacklogEntry*) { Backlog.count = Backlog.writeIndex = 0; }, -1, 0},
      {"no voice 1", [](BacklogEntry* e) { e->voice1.has = 0; }, -1, 0},
      {"a choice menu open", [](BacklogEntry*) { ChoiceMenu.open = 1; }, -1, 0},
      {"timed typing", [](BacklogEntry*) { MessageState.timedOn = 1; }, -1, 0},
      {"its speaker muted", nullptr, mina, 0},
      {"a general voice under the general entry", [](BacklogEntry* e) { e->voice1Kind = 1; }, 4, 0},
      {"a general voice, only its speaker muted", [](BacklogEntry* e) { e->voice1Kind = 1; }, mina, 1},
      {"a character voice, the general entry muted", nullptr, 4, 1},
  };
  for (const Case& c : cases) {
    // The entry is built anew for each case. The last case depends on it: a voice1Kind of 1 left
    // from an earlier one would put the voice under the muted entry 4.
    BacklogEntry& e = OneVoicedEntry();
    ChoiceMenu.open = 0;
    MessageState.timedOn = 0;
    std::memset(GameSettings.Mute, 0, sizeof GameSettings.Mute);
    if (c.mute >= 0) GameSettings.Mute[c.mute] = 1;
    // The edit comes after the resets because some edits open the choice menu or turn on timed
    // typing, which the lines above would undo.
    if (c.edit) c.edit(&e);
    EXPECT_EQ(CanReplayPageVoice(), c.expected) << c.what;
  }
  ChoiceMenu.open = 0;
  MessageState.timedOn = 0;
  ClearBacklog();
}

}  // namespace
