/*
 * Drives the startup dialog as plain data: the tests send init, command, scroll and destroy
 * messages to StartupDialogProc and read the result from the fields of StartupDialog. Init fills
 * the fields from the stored display settings and the monitors, a test then changes a field and
 * sends the message its control would send, and once destroy has run the settings are back in the
 * store. Store() and Saved() are the two ends of that path, working in a temporary home.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/host_keystore.h"
#include "platform/host/sjis.h"
#include "shell/command_line.h"
#include "state/display_settings.h"
#include "shell/startup_dialog_model.h"
#include "support/temp_xdg.h"

namespace {

const char* kDispKey = "software\\Vantrel\\Keltivane_Disp";

// Writes each value as a 4-byte little-endian number; 1600 becomes 40 06 00 00. It has to run
// before the init message, which is when the dialog takes up the settings.
void Store(std::initializer_list<std::pair<const char*, u32>> values) {
  HostKey* key = HostOpenKey(kDispKey, true);
  for (const auto& [name, v] : values) {
    u8 b[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
    HostSetValue(key, name, kKeyTypeDword, b, 4);
  }
  HostCloseKey(key);
}

// Reads through LoadDisplaySettings, so it shows what the program would load next, with SafeMode
// taken into account, and not the raw stored values.
DisplaySettings Saved() {
  DisplaySettings ds = {};
  LoadDisplaySettings(&ds);
  return ds;
}

// size and workSize start at 0,0 whatever the position; only rect carries the place on the
// desktop. The work height may be less than the full height, as with 1040 of 1080.
MonitorInfo Monitor(i32 left, i32 top, i32 w, i32 h, i32 workH, const char* name) {
  MonitorInfo m = {};
  m.size = Rect{0, 0, w, h};
  m.workSize = Rect{0, 0, w, workH};
  m.rect = Rect{left, top, left + w, top + h};
  strcpy(m.adapterDescription, name);
  return m;
}

class StartupDialogModelTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both are globals that outlive the fixture; the safe mode test leaves SafeMode at 1, which
    // changes what Saved() returns.
    SafeMode = 0;
    ForceStartupDialog = 0;
  }
  void TearDown() override {
    SafeMode = 0;
    ForceStartupDialog = 0;
  }
  // Gives the dialog its own monitors in place of the system's.
  void TwoMonitors(StartupDialog* dlg) {
    dlg->monitors.monitors = {Monitor(0, 0, 1920, 1080, 1040, "A"), Monitor(1920, 0, 1024, 768, 768, "B")};
    dlg->monitors.count = 2;
    dlg->monitorsBuilt = 1;
  }
  TempXdgHome home_;
};

TEST_F(StartupDialogModelTest, InitialisationShowsDefaults) {
  StartupDialog dlg = {};
  StartupDialogProc(&dlg, kDlgMsgInit, 0);
  ASSERT_EQ(dlg.monitorEntries.size(), 1u);
  EXPECT_EQ(dlg.monitorSel, 0);
  EXPECT_EQ(SjisToUtf8(dlg.monitorInfo),
            "画面解像度 : 1920 x 1080 (16 : 9)\n"
            "内部解像度 : 1280 x 720 (16 : 9)\n"
            "スクリーン座標 : 0 , 0 - 1920 , 1080");
  ASSERT_EQ(dlg.scalingEntries.size(), 4u);
  EXPECT_EQ(SjisToUtf8(dlg.scalingEntries[1]), "レターボックス");
  EXPECT_EQ(SjisToUtf8(dlg.scalingEntries[3]), "補正なし");
  ASSERT_EQ(dlg.joyPadEntries.size(), 3u);
  EXPECT_EQ(SjisToUtf8(dlg.joyPadEntries[2]), "キーアサイン２ - [X360cデフォルト設定用]");
  EXPECT_EQ(dlg.scalingSel, 0);
  EXPECT_EQ(dlg.joyPadSel, 0);
  EXPECT_EQ(dlg.trackMin, 0u);
  EXPECT_EQ(dlg.trackMax, 20u);  // (1920 - 1280) / 32 and (1080 - 720) / 18
  EXPECT_EQ(dlg.trackPos, 0u);
  EXPECT_EQ(dlg.windowOn, 1u);
  EXPECT_EQ(dlg.fullScreenOn, 0u);
  EXPECT_EQ(dlg.vSyncOn, 1u);
  EXPECT_EQ(dlg.disableDialogOn, 0u);
  EXPECT_EQ(SjisToUtf8(dlg.sizeLabel), "1280 x 720 ピクセル");
  EXPECT_EQ(dlg.aspectLabel, "16 : 9");
  EXPECT_EQ(dlg.okEnabled, 1u);
  EXPECT_EQ(dlg.ended, 0u);
}

TEST_F(StartupDialogModelTest, StoredSettingsTrackBarAndOk) {
  Store({{"DisplayMode_Window", 3}, {"FullScreen", 1}, {"KeepAspectRatio", 2}, {"JoyPad", 1},
         {"VSync", 0}, {"UnDivideTexture", 1}, {"DisableDialog", 1}, {"UseCV", 1}});
  StartupDialog dlg = {};
  StartupDialogProc(&dlg, kDlgMsgInit, 0);
  EXPECT_EQ(dlg.trackPos, 3u);
  EXPECT_EQ(dlg.fullScreenOn, 1u);
  EXPECT_EQ(dlg.windowOn, 0u);
  EXPECT_EQ(dlg.scalingSel, 2);
  EXPECT_EQ(dlg.joyPadSel, 1);
  EXPECT_EQ(dlg.vSyncOn, 0u);
  EXPECT_EQ(dlg.unDivideTextureOn, 1u);
  EXPECT_EQ(dlg.disableDialogOn, 1u);
  EXPECT_EQ(dlg.useCVOn, 1u);
  // Each step of the track bar adds 32 x 18 to 1280 x 720, which keeps 16 : 9: position 3 gives
  // 1280 + 96 by 720 + 54.
  EXPECT_EQ(SjisToUtf8(dlg.sizeLabel), "1376 x 774 ピクセル");

  SetTrackBarPos(&dlg, 5);
  StartupDialogProc(&dlg, kDlgMsgScroll, kDlgSizeTrackBar);
  EXPECT_EQ(SjisToUtf8(dlg.sizeLabel), "1440 x 810 ピクセル");
  EXPECT_EQ(dlg.aspectLabel, "16 : 9");
  SetTrackBarPos(&dlg, 99);  // the control keeps to its range
  EXPECT_EQ(dlg.trackPos, 20u);
  SetTrackBarPos(&dlg, 5);

  dlg.vSyncOn = 1;
  EXPECT_EQ(StartupDialogProc(&dlg, kDlgMsgCommand, kDlgOk), 1);
  EXPECT_EQ(dlg.ended, 1u);
  EXPECT_EQ(dlg.endCode, 1);
  StartupDialogProc(&dlg, kDlgMsgDestroy, 0);
  DisplaySettings ds = Saved();
  EXPECT_EQ(ds.Adapter, 0u);
  EXPECT_EQ(ds.DisplayMode_Window, 5u);
  EXPECT_EQ(ds.Size_Window.Width, 1440u);
  EXPECT_EQ(ds.Size_Window.Height, 810u);
  EXPECT_EQ(ds.Size_Full.Width, 1920u);
  EXPECT_EQ(ds.Size_Full.Height, 1080u);
  EXPECT_EQ(ds.BackBuffer.Width, 2048u);
  EXPECT_EQ(ds.BackBuffer.Height, 2048u);
  EXPECT_EQ(ds.FullScreen, 1u);
  EXPECT_EQ(ds.KeepAspectRatio, 2u);
  EXPECT_EQ(ds.JoyPad, 1u);
  EXPECT_EQ(ds.VSync, 1u);
  EXPECT_EQ(ds.UseCV, 1u);
  EXPECT_EQ(dlg.monitors.count, 0u);  // freed
}

TEST_F(StartupDialogModelTest, CancelStillSaves) {
  StartupDialog dlg = {};
  StartupDialogProc(&dlg, kDlgMsgInit, 0);
  dlg.scalingSel = 3;
  // Cancel differs from OK in its end code, 0 against 1, not in whether it saves: the scaling
  // chosen just before is stored.
  StartupDialogProc(&dlg, kDlgMsgCommand, kDlgCancel);
  EXPECT_EQ(dlg.ended, 1u);
  EXPECT_EQ(dlg.endCode, 0);
  StartupDialogProc(&dlg, kDlgMsgDestroy, 0);
  EXPECT_EQ(Saved().KeepAspectRatio, 3u);
}

TEST_F(StartupDialogModelTest, HiddenSafeModeButton) {
  Store({{"JoyPad", 2}, {"Size_Window.Width", 1600}, {"Size_Window.Height", 900}});
  std::string before = ReadTextFile(HostKeyFilePath(kDispKey));
  StartupDialog dlg = {};
  StartupDialogProc(&dlg, kDlgMsgInit, 0);
  StartupDialogProc(&dlg, kDlgMsgCommand, kDlgSafeMode);
  EXPECT_EQ(SafeMode, 1u);
  EXPECT_EQ(dlg.endCode, 1);
  StartupDialogProc(&dlg, kDlgMsgDestroy, 0);
  EXPECT_EQ(ReadTextFile(HostKeyFilePath(kDispKey)), before);  // nothing saved
  // SafeMode is still 1 here, so loading gives the defaults 1280 and 0 although the key file still
  // holds 1600 and 2.
  DisplaySettings ds = Saved();
  EXPECT_EQ(ds.Size_Window.Width, 1280u);
  EXPECT_EQ(ds.JoyPad, 0u);
}

TEST_F(StartupDialogModelTest, MonitorChangeRelimitsTrackBar) {
  StartupDialog dlg = {};
  TwoMonitors(&dlg);
  StartupDialogProc(&dlg, kDlgMsgInit, 0);
  EXPECT_EQ(dlg.monitorEntries.size(), 2u);
  // The height is the tighter limit: (1040 - 720) / 18 rounds down to 17, while (1920 - 1280) / 32
  // would allow 20.
  EXPECT_EQ(dlg.trackMax, 17u);  // the work area is 1040 high
  SetTrackBarPos(&dlg, 4);
  StartupDialogProc(&dlg, kDlgMsgScroll, kDlgSizeTrackBar);

  dlg.monitorSel = 1;
  StartupDialogProc(&dlg, kDlgMsgCommand, kDlgMonitorList);
  // Monitor B is narrower than 1280, so no step is left and the position 4 is pulled back to 0
  // with the range.
  EXPECT_EQ(dlg.trackMax, 0u);
  EXPECT_EQ(dlg.trackPos, 0u);
  EXPECT_EQ(SjisToUtf8(dlg.sizeLabel), "1280 x 720 ピクセル");
  EXPECT_EQ(SjisToUtf8(dlg.monitorInfo),
            "画面解像度 : 1024 x 768 (4 : 3)\n"
            "内部解像度 : 1280 x 720 (16 : 9)\n"
            "スクリーン座標 : 1920 , 0 - 2944 , 768");
  // Too small a monitor: OK is disabled and cannot end the dialog.
  EXPECT_EQ(dlg.okEnabled, 0u);
  EXPECT_EQ(StartupDialogProc(&dlg, kDlgMsgCommand, kDlgOk), 0);
  EXPECT_EQ(dlg.ended, 0u);

  dlg.monitorSel = 0;
  StartupDialogProc(&dlg, kDlgMsgCommand, kDlgMonitorList);
  EXPECT_EQ(dlg.trackMax, 17u);
  EXPECT_EQ(dlg.okEnabled, 1u);
  // Cancel has to work where OK is disabled, and it saves the small monitor's own 1024 x 768 as
  // the full screen size.
  dlg.monitorSel = 1;
  StartupDialogProc(&dlg, kDlgMsgCommand, kDlgMonitorList);
  StartupDialogProc(&dlg, kDlgMsgCommand, kDlgCancel);
  StartupDialogProc(&dlg, kDlgMsgDestroy, 0);
  DisplaySettings ds = Saved();
  EXPECT_EQ(ds.Adapter, 1u);
  EXPECT_EQ(ds.Size_Full.Width, 1024u);
  EXPECT_EQ(ds.Size_Full.Height, 768u);
}

TEST_F(StartupDialogModelTest, StoredAdapterBeyondMonitorsAndUnlistedLayout) {
  Store({{"Adapter", 4}, {"DisplayMode_Window", 7}, {"JoyPad", 3}});
  StartupDialog dlg = {};
  StartupDialogProc(&dlg, kDlgMsgInit, 0);
  // Only one monitor exists, so adapter 4 falls back to entry 0; the track bar starts at 0 too,
  // although 7 is inside its range of 0 to 20.
  EXPECT_EQ(dlg.monitorSel, 0);
  EXPECT_EQ(dlg.trackPos, 0u);
  EXPECT_EQ(dlg.joyPadSel, -1);  // layout 3 has no entry in the list
  StartupDialogProc(&dlg, kDlgMsgCommand, kDlgOk);
  StartupDialogProc(&dlg, kDlgMsgDestroy, 0);
  DisplaySettings ds = Saved();
  EXPECT_EQ(ds.Adapter, 0u);
  EXPECT_EQ(ds.DisplayMode_Window, 0u);
  EXPECT_EQ(ds.JoyPad, 3u);  // kept, not turned into "no selection"
}

TEST_F(StartupDialogModelTest, RunSkipsWhenSwitchedOffUnlessForced) {
  Store({{"DisableDialog", 1}});
  std::string before = ReadTextFile(HostKeyFilePath(kDispKey));
  // The result is 0 both here and when the dialog is shown below, so only the key file tells the
  // two apart.
  EXPECT_EQ(RunStartupDialog(nullptr), 0);
  EXPECT_EQ(ReadTextFile(HostKeyFilePath(kDispKey)), before);
  // "/s": shown, and headless it is accepted, saving what it showed.
  ForceStartupDialog = 1;
  EXPECT_EQ(RunStartupDialog(nullptr), 0);
  DisplaySettings ds = Saved();
  EXPECT_EQ(ds.Size_Full.Width, 1920u);
  EXPECT_EQ(ds.DisableDialog, 1u);
}

}  // namespace
