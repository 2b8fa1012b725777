// The window that shows the start-up dialog (GTK 3). The dialog itself is a
// plain model of its controls' states and a procedure that reacts to their
// messages, owned by the caller; the window shows the states, writes the
// player's changes into them and sends the messages.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

// Control ids.
enum StartupDialogControl : int {
  kDlgOk = 1,
  kDlgCancel = 2,
  kDlgSafeMode = 4,              // hidden button
  kDlgMonitorList = 1001,
  kDlgUnDivideTexture = 1003,    // check box
  kDlgFullScreenRadio = 1004,
  kDlgWindowRadio = 1005,
  kDlgSizeTrackBar = 1006,
  kDlgSizeLabel = 1007,
  kDlgAspectLabel = 1008,
  kDlgScalingList = 1009,
  kDlgVSync = 1010,              // check box
  kDlgMonitorInfo = 1011,
  kDlgDisableDialog = 1012,      // check box
  kDlgJoyPadList = 1013,
  kDlgUseCV = 1014,              // check box
};

enum StartupDialogMessage {
  kDlgMsgInit,     // the dialog is about to show
  kDlgMsgCommand,  // a button was pressed or list 1001's selection changed (controlId)
  kDlgMsgScroll,   // the track bar moved
  kDlgMsgDestroy,  // the dialog is going away (after every end)
};

// The states of the controls. Texts are Shift-JIS. Lists hold their entries
// and the selected index (-1 none); check boxes and radio buttons 0/1.
struct StartupDialogControls {
  std::vector<std::string> monitorEntries;
  int monitorSel;
  std::vector<std::string> scalingEntries;
  int scalingSel;
  std::vector<std::string> joyPadEntries;
  int joyPadSel;
  u32 trackMin, trackMax, trackPos;
  u32 fullScreenOn, windowOn;
  u32 unDivideTextureOn, vSyncOn, disableDialogOn, useCVOn;
  std::string sizeLabel, aspectLabel, monitorInfo;
  u32 okEnabled;
  u32 ended;  // the dialog was ended: the window closes
};

// Sets the track bar's position as the control does: kept within its range.
inline void SetTrackBarPos(StartupDialogControls* dlg, u32 pos) {
  if (pos < dlg->trackMin) pos = dlg->trackMin;
  if (pos > dlg->trackMax) pos = dlg->trackMax;
  dlg->trackPos = pos;
}

// Captions of the start-up dialog's window, frames, buttons and check boxes,
// shown as they are (UTF-8) by the dialog's view.
struct StartupDialogCaptions {
  const char* monitorFrame;
  const char* modeFrame;
  const char* fullScreen;
  const char* window;
  const char* windowSizeFrame;
  const char* scalingFrame;
  const char* joyPadFrame;
  const char* unDivideTexture;
  const char* vSync;
  const char* useCV;
  const char* disableDialog;
  const char* ok;
  const char* cancel;
  const char* safeMode;
};

// What the window is given: the states, the procedure (1 when it handled the
// message), and the texts of its title and captions (UTF-8).
struct HostStartupDialogModel {
  StartupDialogControls* controls;
  int (*proc)(StartupDialogControls* controls, StartupDialogMessage msg, int controlId);
  const char* title;
  const StartupDialogCaptions* captions;
};

// Shows the dialog modally: the model gets the init message, the player's
// changes and the button presses, and the destroy message when it closes.
// False, with the model untouched, when no window can be shown.
bool HostRunStartupDialog(const HostStartupDialogModel& model);

// Test aids. A script set here runs once the dialog shows and may drive its
// controls as the player would: HostDialogSetValue sets a track bar position,
// a list selection, or a check box or radio button (1 on); HostDialogClick
// presses a button; HostDialogText reads a label (UTF-8).
typedef void (*HostDialogScript)();
void HostSetStartupDialogScript(HostDialogScript script);
void HostDialogSetValue(int controlId, int value);
void HostDialogClick(int controlId);
std::string HostDialogText(int controlId);
