// The output opened on a worker ahead of the sound step: the step takes it,
// an open never taken is closed (only one output may be open at a time, so a
// leak shows as the next open failing), and an open made for the other clock
// is replaced by one for the clock that runs.
#include <gtest/gtest.h>

#include "platform/host/host_clock.h"
#include "platform/host/host_sound.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_system.h"

namespace {
struct OpenCase {
  const char* what;
  bool drivenAtBegin;  // clock driven when the open starts
  bool drivenAtTake;   // and when the sound step takes it
  bool cancelFirst;    // an earlier open started and dropped
};

TEST(SoundDeviceOpen, TheSoundStepTakesOrReplacesTheEarlyOpen) {
  const OpenCase cases[] = {
      {"real clock", false, false, false},
      {"driven clock", true, true, false},
      {"dropped open, then one taken", false, false, true},
      {"clock driven after the open began", false, true, false},
      {"clock released after the open began", true, false, false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cancelFirst) {
      BeginSoundDeviceOpen();
      CancelSoundDeviceOpen();
    }
    if (c.drivenAtBegin) HostClockDrive(0);
    BeginSoundDeviceOpen();
    if (c.drivenAtTake) HostClockDrive(0); else HostClockRelease();
    SoundDevice d;
    InitSoundDevice(&d, nullptr, 0);
    ASSERT_EQ(d.status, 0) << "no sound output (the tests run with ALSOFT_DRIVERS=null)";
    ASSERT_NE(d.host, nullptr);
    EXPECT_EQ(HostSoundDeviceIsLoopback(d.host), c.drivenAtTake);
    ReleaseSoundDevice(&d);
    HostClockRelease();
  }
  // Nothing is left open: a plain open still finds the output free.
  SoundDevice d;
  InitSoundDevice(&d, nullptr, 0);
  EXPECT_EQ(d.status, 0);
  ReleaseSoundDevice(&d);
  CancelSoundDeviceOpen();  // nothing pending: a no-op
}

// The program's start makes the sound system before its output is open. The
// first sound asked for takes the open; a system released before anything
// took it closes the open, so the output is free again.
TEST(SoundDeviceOpen, TheStartsSoundSystemTakesTheOpenWhenFirstNeeded) {
  BeginSoundDeviceOpen();
  SoundSystemObject = StartSoundSystem(new SoundSystem(), nullptr, 0);
  EXPECT_EQ(SoundSystemObject->device->opening, 1u);
  EXPECT_FALSE(IsSoundSlotPlaying(0));
  EXPECT_EQ(SoundSystemObject->device->opening, 0u);
  ASSERT_NE(SoundSystemObject->device->host, nullptr);
  EXPECT_EQ(FinishSoundSystemStart(SoundSystemObject), 0);
  DeleteSoundSystem(SoundSystemObject);

  BeginSoundDeviceOpen();
  SoundSystemObject = StartSoundSystem(new SoundSystem(), nullptr, 0);
  DeleteSoundSystem(SoundSystemObject);
  EXPECT_EQ(SoundSystemObject, nullptr);
  SoundDevice d;
  InitSoundDevice(&d, nullptr, 0);
  EXPECT_EQ(d.status, 0) << "the released system left its open behind";
  ReleaseSoundDevice(&d);
}
}  // namespace
