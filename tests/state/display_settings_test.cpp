/*
 * Puts values into the display key of a temporary data home and checks what LoadDisplaySettings
 * makes of them, what SaveDisplaySettings writes and what GetDisplaySettings gives from memory. A
 * load fills the structure even when it returns 0, putting defaults in place of missing, mistyped
 * or out-of-range values. SafeMode is a global that alters both loading and saving, so the fixture
 * clears it around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_keystore.h"
#include "state/display_settings.h"
#include "support/temp_xdg.h"

namespace {

const char* kDispKey = "software\\Vantrel\\Keltivane_Disp";

// Stored low byte first whatever the machine: 1280 is 0x500 and becomes 00 05 00 00.
void SetDword(HostKey* key, const char* name, u32 v) {
  u8 b[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
  HostSetValue(key, name, kKeyTypeDword, b, 4);
}

class DisplaySettingsTest : public testing::Test {
 protected:
  void SetUp() override { SafeMode = 0; }
  // Cleared here too, so that a test which stops early in safe mode does not pass it on to the
  // next.
  void TearDown() override { SafeMode = 0; }
  TempXdgHome home_;
};

TEST_F(DisplaySettingsTest, DefaultsWhenNothingIsStored) {
  DisplaySettings ds;
  // A field that the load forgot to set would show up as 0xABABABAB.
  memset(&ds, 0xAB, sizeof ds);
  EXPECT_EQ(LoadDisplaySettings(&ds), 0);
  EXPECT_EQ(ds.Adapter, 0u);
  EXPECT_EQ(ds.VSync, 1u);
  EXPECT_EQ(ds.JoyPad, 0u);
  EXPECT_EQ(ds.DisableDialog, 0u);
  // Sizes of 0 would give a window and back buffer of no size.
  EXPECT_EQ(ds.Size_Window.Width, 1280u);
  EXPECT_EQ(ds.Size_Window.Height, 720u);
  EXPECT_EQ(ds.Size_Full.Width, 1280u);
  EXPECT_EQ(ds.BackBuffer.Width, 2048u);
  EXPECT_EQ(ds.BackBuffer.Height, 2048u);
  // Loading made the key, as opening it with create does.
  HostKey* key = HostOpenKey(kDispKey, false);
  EXPECT_NE(key, nullptr);
  HostCloseKey(key);
}

TEST_F(DisplaySettingsTest, SaveLoadRoundTripAndWrongTypes) {
  DisplaySettings ds = {};
  ds.Adapter = 1;
  ds.DisplayMode_Window = 3;
  ds.Size_Full = {2560, 1440};
  ds.Size_Window = GetWindowSizeForStep(3);
  ds.FullScreen = 1;
  ds.BackBuffer = {2048, 2048};
  ds.KeepAspectRatio = 2;
  ds.JoyPad = 3;
  ds.VSync = 0;
  ds.UnDivideTexture = 1;
  ds.DisableDialog = 1;
  ds.UseCV = 1;
  SaveDisplaySettings(&ds);
  DisplaySettings back = {};
  EXPECT_EQ(LoadDisplaySettings(&back), 1);
  // The whole structure is compared at once, so a field lost on the way shows up as long as its
  // value above differs from what a load gives by default.
  EXPECT_EQ(memcmp(&ds, &back, sizeof ds), 0);
  // Each step adds 32 to the width and 18 to the height, which keeps 16:9; three steps add 96 and
  // 54.
  EXPECT_EQ(back.Size_Window.Width, 1280u + 96u);
  EXPECT_EQ(back.Size_Window.Height, 720u + 54u);

  // Values of another type count as missing; so does a stored Adapter for the result.
  HostKey* key = HostOpenKey(kDispKey, false);
  u8 bin[4] = {0, 0, 0, 0};
  HostSetValue(key, "VSync", kKeyTypeBinary, bin, 4);
  HostSetValue(key, "Adapter", kKeyTypeString, "1", 2);
  HostSetValue(key, "JoyPad", kKeyTypeBinary, bin, 4);
  HostCloseKey(key);
  // The structure still holds VSync 0, Adapter 1 and JoyPad 3 from the first load, so the defaults
  // below were written by this one. The result is 0 although UseCV and other values were read.
  EXPECT_EQ(LoadDisplaySettings(&back), 0);
  EXPECT_EQ(back.VSync, 1u);
  EXPECT_EQ(back.Adapter, 0u);
  EXPECT_EQ(back.JoyPad, 0u);
  EXPECT_EQ(back.UseCV, 1u);
}

TEST_F(DisplaySettingsTest, SafeModeForcesSizesAndSavesNothing) {
  HostKey* key = HostOpenKey(kDispKey, true);
  SetDword(key, "Size_Full.Width", 1920);
  SetDword(key, "Size_Full.Height", 1080);
  SetDword(key, "Size_Window.Width", 1600);
  SetDword(key, "Size_Window.Height", 900);
  SetDword(key, "JoyPad", 2);
  SetDword(key, "FullScreen", 1);
  HostCloseKey(key);
  // The file's text is kept so that the save in safe mode can be checked against the store itself
  // and not through a load.
  std::string file = HostKeyFilePath(kDispKey);
  std::string before = ReadTextFile(file);

  SafeMode = 1;
  DisplaySettings ds = {};
  LoadDisplaySettings(&ds);
  EXPECT_EQ(ds.Size_Full.Width, 1280u);
  EXPECT_EQ(ds.Size_Full.Height, 720u);
  EXPECT_EQ(ds.Size_Window.Width, 1280u);
  EXPECT_EQ(ds.Size_Window.Height, 720u);
  EXPECT_EQ(ds.JoyPad, 0u);
  // FullScreen is not among the forced values, so the stored 1 comes through.
  EXPECT_EQ(ds.FullScreen, 1u);
  // Differs from the loaded value, so a save that went ahead would change the file.
  ds.VSync = 0;
  SaveDisplaySettings(&ds);
  EXPECT_EQ(ReadTextFile(file), before);
}

TEST_F(DisplaySettingsTest, BrokenValuesComeBackIntoRange) {
  struct Case {
    const char* name;
    u32 stored;
    // A pointer to member lets one loop check different fields; ds.*c.field reads the one a case
    // names.
    u32 DisplaySettings::*field;
    u32 expected;
  } cases[] = {
      {"KeepAspectRatio", 4, &DisplaySettings::KeepAspectRatio, 0},
      {"KeepAspectRatio", 3, &DisplaySettings::KeepAspectRatio, 3},
      {"JoyPad", 7, &DisplaySettings::JoyPad, 0},
      {"DisplayMode_Window", 0xFFFFFFFF, &DisplaySettings::DisplayMode_Window, 0},
  };
  // The cases share one key and its values pile up, so each case checks only the field it has just
  // stored.
  for (const Case& c : cases) {
    HostKey* key = HostOpenKey(kDispKey, true);
    SetDword(key, c.name, c.stored);
    HostCloseKey(key);
    DisplaySettings ds = {};
    LoadDisplaySettings(&ds);
    EXPECT_EQ(ds.*c.field, c.expected) << c.name << " " << c.stored;
  }
  HostKey* key = HostOpenKey(kDispKey, true);
  // Replaces the 0xFFFFFFFF left by the last case. The width of 100000 is refused and both
  // dimensions then come from step 2: 1280 + 64 = 1344 and 720 + 36 = 756, although no height was
  // stored.
  SetDword(key, "DisplayMode_Window", 2);
  SetDword(key, "Size_Window.Width", 100000);
  SetDword(key, "BackBuffer.Width", 1024);
  SetDword(key, "BackBuffer.Height", 1024);
  HostCloseKey(key);
  DisplaySettings ds = {};
  LoadDisplaySettings(&ds);
  EXPECT_EQ(ds.Size_Window.Width, 1344u);
  EXPECT_EQ(ds.Size_Window.Height, 756u);
  // A stored 1024 is raised to 2048, the same size that a missing value gets.
  EXPECT_EQ(ds.BackBuffer.Width, 2048u);
}

}  // namespace

namespace {

// The in-memory copy the frame reads: what was last saved (as a load would
// give it back), untouched by a save that safe mode refuses, and refreshed
// by the next load from the key.
TEST_F(DisplaySettingsTest, RememberedSettingsFollowSavesAndLoads) {
  DisplaySettings ds = {};
  LoadDisplaySettings(&ds);
  ds.UseCV = 1;
  ds.KeepAspectRatio = 9;  // out of range: a load gives 0
  SaveDisplaySettings(&ds);
  DisplaySettings got = {};
  GetDisplaySettings(&got);
  EXPECT_EQ(got.UseCV, 1u);
  EXPECT_EQ(got.KeepAspectRatio, 0u);

  SafeMode = 1;
  ds.UseCV = 0;
  SaveDisplaySettings(&ds);
  GetDisplaySettings(&got);
  EXPECT_EQ(got.UseCV, 1u);
  SafeMode = 0;

  HostKey* key = HostOpenKey(kDispKey, true);
  ASSERT_NE(key, nullptr);
  // Written straight to the key, so the stored 0 and the remembered 1 differ until the next load.
  SetDword(key, "UseCV", 0);
  HostCloseKey(key);
  GetDisplaySettings(&got);
  EXPECT_EQ(got.UseCV, 1u);
  LoadDisplaySettings(&ds);
  GetDisplaySettings(&got);
  EXPECT_EQ(got.UseCV, 0u);
}

}  // namespace
