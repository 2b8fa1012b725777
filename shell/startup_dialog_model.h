// The start-up dialog as a plain model: the states of its controls and the
// dialog procedure that reacts to its messages. A view (the host's dialog
// window) shows the states, writes the player's changes into them and sends
// the messages; tests drive the model the same way.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"
#include "state/display_settings.h"
#include "state/monitor_list.h"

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

// Texts are Shift-JIS. Lists hold their entries and the selected index (-1
// none); check boxes and radio buttons 0/1.
struct StartupDialog {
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

  MonitorList monitors;     // built once, while the dialog is open
  u32 monitorsBuilt;
  DisplaySettings loaded;   // what the key held when the dialog opened
  u32 ended;                // the dialog was ended ...
  int endCode;              // ... with 1 (OK, safe mode) or 0 (cancel)
};

// The dialog procedure. Returns 1 when it handled the message.
int StartupDialogProc(StartupDialog* dlg, StartupDialogMessage msg, int controlId);
// Labels 1007 and 1008 from the track bar's position.
void UpdateSizeLabels(StartupDialog* dlg);
// Monitor text 1011, the track bar's range (the steps that fit the selected
// monitor's work area; position 0) and whether OK is enabled.
void UpdateAdapterInfo(StartupDialog* dlg);

// Sets the track bar's position as the control does: kept within its range.
void SetTrackBarPos(StartupDialog* dlg, u32 pos);

// Shows the dialog unless the display settings switch it off and "/s" did
// not ask for it; saves what its controls show when it closes. Without a
// display it is accepted unseen. 0 to go on, -1 when the player cancelled.
// The instance is the program's module handle; nothing here needs it.
int RunStartupDialog(void* instance);
