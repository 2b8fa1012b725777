// Real time: every stream runs on its own thread while the main thread
// pauses, fades, re-targets and destroys them. Nothing here depends on how
// far the threads got; the test is there for the thread checker's eyes and
// for the states that must hold whatever the timing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/files/arc_writer.h"
#include "platform/host/host_clock.h"
#include "platform/sound/sound_stream.h"
#include "platform/sound/sound_system.h"
#include "state/user_settings.h"
#include "support/sound_fixture.h"

namespace {
TEST(SoundThreads, MainThreadControlsRunningStreams) {
  ASSERT_FALSE(HostClockIsDriven());
  char tmpl[] = "/tmp/kelt-sound-threads-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::vector<u8> arc;
  std::string error;
  ASSERT_TRUE(ArcBuild({{"TONE.OGG", ToneOgg({.ms = 500})}, {"LOOP.OGG", ToneOgg({.ms = 300, .channels = 1})}}, &arc,
                       &error));
  std::ofstream(dir + "/se.arc", std::ios::binary).write(reinterpret_cast<const char*>(arc.data()), arc.size());
  std::memset(&GameSettings, 0, sizeof GameSettings);
  GameSettings.InstallType = 2;
  std::snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir.c_str());
  SoundSystemObject = InitSoundSystem(new SoundSystem(), nullptr, 0);
  ASSERT_EQ(SoundSystemObject->status, 0) << "no sound output (the tests run with ALSOFT_DRIVERS=null)";

  for (int round = 0; round < 40; ++round) {
    for (int slot = 0; slot < 5; ++slot) {
      ASSERT_EQ(PlaySeOrVoice(slot, slot % 2 ? "loop.ogg" : "tone.ogg", 0, 800, -1, round % 3 == 0, 50,
                              round % 4 == 0 ? 30 : 0, slot * 300 - 600, round % 5),
                1);
    }
    SetSoundSlotVolume(0, 200, 40);
    SetSoundSlotPan(1, -1000);
    SetAllSoundsPaused(round % 2);
    FadeOutSoundSlot(2, round % 2 ? 0 : 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_FALSE(IsSoundSlotPlaying(2) && round % 2);  // a zero fade is over at once
    StopSeSlot(3);
    EXPECT_FALSE(IsSoundSlotPlaying(3));
    GetBgmPosition();
  }
  SetAllSoundsPaused(0);
  DeleteSoundSystem(SoundSystemObject);
  SoundSystemObject = nullptr;
  std::filesystem::remove_all(dir);
}
}  // namespace

namespace {
// A stream's thread rests longer only while nothing it does can be heard to
// change: anything that moves keeps it at a tick.
TEST(SoundThreads, AStreamRestsOnlyWhileItOnlyPlaysOn) {
  struct Case {
    const char* what;
    void (*change)(SoundStream*);
    u32 restMs;
  };
  const Case cases[] = {
      {"playing on with a full ring", [](SoundStream*) {}, kStreamRestMs},
      {"the ring not yet full", [](SoundStream* s) { s->chunkReady = 0; }, kStreamTickMs},
      {"not yet started playing", [](SoundStream* s) { s->firstPlayPending = 1; }, kStreamTickMs},
      {"fading", [](SoundStream* s) { s->fade = -1; }, kStreamTickMs},
      {"a volume asked for", [](SoundStream* s) { s->volumeChangeRequested = 1; }, kStreamTickMs},
      {"a pan asked for", [](SoundStream* s) { s->panChanged = 1; }, kStreamTickMs},
      {"paused", [](SoundStream* s) { s->paused = 1; }, kStreamTickMs},
      {"asked to stop", [](SoundStream* s) { s->stopRequest = 1; }, kStreamTickMs},
      {"draining its end", [](SoundStream* s) { s->state = kStreamDraining; }, kStreamTickMs},
      {"in its start delay", [](SoundStream* s) { s->phase = 0; }, kStreamTickMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundStream s;
    s.phase = 2;
    s.state = kStreamPlaying;
    s.chunkReady = 1;
    s.firstPlayPending = 0;
    c.change(&s);
    EXPECT_EQ(StreamRestMs(&s), c.restMs);
  }
  EXPECT_LT(kStreamRestMs, 120u) << "the mixer holds 120 ms in hand";
}
}  // namespace
