/*
 * Runs the startup dialog with a script function in place of the user. A test registers the
 * script, HostRunStartupDialog shows the window, and the script sets controls and clicks a button,
 * or raises a signal. Afterwards the test checks the StartupDialog the model was built on, and
 * where settings matter, what LoadDisplaySettings reads back. The run returns false when no window
 * could be shown, which skips the tests that need one and is the expected result for an incomplete
 * model.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/host/host_events.h"
#include "platform/host/host_keystore.h"
#include "platform/host/host_startup_dialog.h"
#include "state/display_settings.h"
#include "shell/startup_dialog_model.h"
#include "support/temp_xdg.h"

namespace {

// Filled by the script while the dialog is up and compared by the test once the run has returned.
std::string SizeLabelSeen;

// The label is read straight after the track bar moves, so it must already follow the new
// position.
void ChangeAndAccept() {
  HostDialogSetValue(kDlgSizeTrackBar, 3);
  SizeLabelSeen = HostDialogText(kDlgSizeLabel);
  HostDialogSetValue(kDlgVSync, 0);
  HostDialogSetValue(kDlgJoyPadList, 2);
  HostDialogSetValue(kDlgScalingList, 1);
  HostDialogSetValue(kDlgFullScreenRadio, 1);
  HostDialogClick(kDlgOk);
}

// Changes one control and leaves VSync alone, so the cancel test can check both a changed and an
// untouched value.
void Cancel() {
  HostDialogSetValue(kDlgUseCV, 1);
  HostDialogClick(kDlgCancel);
}

// Ctrl+C in the terminal while the dialog is up: the dialog goes as after cancel.
void Interrupt() { raise(SIGINT); }

class StartupDialogGtk : public testing::Test {
 protected:
  // SafeMode is a global, so it is reset on both sides of a test to keep one test from affecting
  // the next.
  void SetUp() override { SafeMode = 0; }
  void TearDown() override {
    HostSetStartupDialogScript(nullptr);
    SafeMode = 0;
  }
  TempXdgHome home_;
};

TEST_F(StartupDialogGtk, ControlsChangedAndAcceptedAreSaved) {
  HostSetStartupDialogScript(ChangeAndAccept);
  StartupDialog dlg = {};
  if (!HostRunStartupDialog(StartupDialogWindowModel(&dlg))) GTEST_SKIP() << "no display";
  EXPECT_EQ(dlg.endCode, 1);
  EXPECT_EQ(SizeLabelSeen, "1376 x 774 ピクセル");
  DisplaySettings ds = {};
  ASSERT_EQ(LoadDisplaySettings(&ds), 1);
  EXPECT_EQ(ds.DisplayMode_Window, 3u);
  // Track bar position 3 gives 1376 x 774, which is 16:9: 1376 * 9 / 16 = 774.
  EXPECT_EQ(ds.Size_Window.Width, 1376u);
  EXPECT_EQ(ds.Size_Window.Height, 774u);
  EXPECT_EQ(ds.VSync, 0u);
  EXPECT_EQ(ds.JoyPad, 2u);
  EXPECT_EQ(ds.KeepAspectRatio, 1u);
  EXPECT_EQ(ds.FullScreen, 1u);
  EXPECT_EQ(ds.Size_Full.Width, 1920u);  // the headless monitor list
  EXPECT_EQ(ds.BackBuffer.Width, 2048u);
}

TEST_F(StartupDialogGtk, CancelStillSavesWhatTheControlsShowed) {
  HostSetStartupDialogScript(Cancel);
  StartupDialog dlg = {};
  if (!HostRunStartupDialog(StartupDialogWindowModel(&dlg))) GTEST_SKIP() << "no display";
  EXPECT_EQ(dlg.endCode, 0);
  DisplaySettings ds = {};
  ASSERT_EQ(LoadDisplaySettings(&ds), 1);
  EXPECT_EQ(ds.UseCV, 1u);
  // The script never touched VSync, so this is the value its control started with.
  EXPECT_EQ(ds.VSync, 1u);
}

TEST_F(StartupDialogGtk, AStopSignalCancelsTheDialog) {
  // The handlers must be in place before the script raises SIGINT, whose default action would end
  // the test process.
  HostInstallSignalHandlers();
  HostSetStartupDialogScript(Interrupt);
  StartupDialog dlg = {};
  if (!HostRunStartupDialog(StartupDialogWindowModel(&dlg))) GTEST_SKIP() << "no display";
  // endCode is 0 from the start, so only ended shows that the dialog really finished.
  EXPECT_TRUE(dlg.ended);
  EXPECT_EQ(dlg.endCode, 0);
}

// The window is given its model whole: a model missing a piece shows nothing
// and leaves the controls as they were, display or none.
TEST_F(StartupDialogGtk, AModelMissingAPieceShowsNoWindow) {
  // Should a window appear after all, this script closes it, and the check on ended then fails
  // instead of the test waiting for a user.
  HostSetStartupDialogScript(Cancel);
  StartupDialog dlg = {};
  const HostStartupDialogModel whole = StartupDialogWindowModel(&dlg);
  const struct {
    const char* missing;
    void (*drop)(HostStartupDialogModel*);
  } cases[] = {
      {"controls", [](HostStartupDialogModel* m) { m->controls = nullptr; }},
      {"procedure", [](HostStartupDialogModel* m) { m->proc = nullptr; }},
      {"title", [](HostStartupDialogModel* m) { m->title = nullptr; }},
      {"captions", [](HostStartupDialogModel* m) { m->captions = nullptr; }},
  };
  for (const auto& c : cases) {
    // Each case drops its piece from a fresh copy, so exactly one is missing. All copies share
    // dlg, which must stay untouched throughout.
    HostStartupDialogModel model = whole;
    c.drop(&model);
    EXPECT_FALSE(HostRunStartupDialog(model)) << c.missing;
    EXPECT_FALSE(dlg.ended) << c.missing;
    EXPECT_TRUE(dlg.monitorEntries.empty()) << c.missing;
  }
}

}  // namespace
