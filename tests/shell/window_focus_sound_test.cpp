// Background play from the settings key to what is heard: the window's focus
// events come from the desktop through the host, the window procedure
// pauses the sounds, and the sound output mutes what has no global focus.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/host_events.h"
#include "platform/host/host_window.h"
#include "platform/sound/sound_system.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "support/sound_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace {

using WindowFocusSound = ShellFixture;

constexpr double kRms = 0.25 / M_SQRT2;  // a full-volume test tone

void PushFocus(bool gained) { ASSERT_TRUE(HostPushFocusChange(gained)); }

TEST_F(WindowFocusSound, WithoutBackgroundPlayTheGameIsSilentWhileAnotherWindowHasTheFocus) {
  struct Case {
    u32 deactivePlay;
    bool heardWhileInactive;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deactivePlay);
    // The sound system takes its global focus from the setting, as the start-up makes it.
    SoundListener ear(int(c.deactivePlay));
    GameSettings.DeactivePlay = c.deactivePlay;
    ear.Archive("se.arc", {{"TONE.OGG", ToneOgg({.ms = 3000})}});
    ear.Archive("bgm.arc", {{"SONG.OGG", ToneOgg({.hz = 882, .ms = 3000})}});
    ASSERT_EQ(PlayBgm("song.ogg", 0, 1000, 0, 0, -1, 0), 1);
    ear.Run(300);
    PushFocus(false);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(WindowActive, 0u);
    // A sound the game starts while inactive (a redraw pass, a script step)
    // is not paused, so only the focus keeps it quiet.
    ASSERT_EQ(PlaySeOrVoice(0, "tone.ogg", 0, 1000, 0, 0, 0, 0, 0, 0), 1);
    ear.Run(600);
    PushFocus(true);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(WindowActive, 1u);
    ear.Run(600);
    const double both = kRms * std::sqrt(2.0);  // two tones of different pitch
    EXPECT_NEAR(ear.Level(0, 100, 280), kRms, 0.02);
    EXPECT_NEAR(ear.Level(0, 450, 880), c.heardWhileInactive ? both : 0.0, 0.02);
    EXPECT_NEAR(ear.Level(0, 1050, 1450), both, 0.02);
  }
}

}  // namespace
