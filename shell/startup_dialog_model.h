// The start-up dialog as a plain model: the states of its controls and the
// dialog procedure that reacts to its messages. A view (the host's dialog
// window) shows the states, writes the player's changes into them and sends
// the messages; tests drive the model the same way.
#pragma once
#include <string>
#include <vector>

#include "platform/host/host_startup_dialog.h"
#include "platform/host/kelt_types.h"
#include "state/display_settings.h"
#include "state/monitor_list.h"

// The dialog: its controls' states (the host's window shows them) and what
// the procedure keeps beside them.
struct StartupDialog : StartupDialogControls {
  MonitorList monitors;     // built once, while the dialog is open
  u32 monitorsBuilt;
  DisplaySettings loaded;   // what the key held when the dialog opened
  int endCode;              // how it was ended: 1 (OK, safe mode) or 0 (cancel)
};

// The dialog procedure. Returns 1 when it handled the message.
int StartupDialogProc(StartupDialog* dlg, StartupDialogMessage msg, int controlId);
// Labels 1007 and 1008 from the track bar's position.
void UpdateSizeLabels(StartupDialog* dlg);
// Monitor text 1011, the track bar's range (the steps that fit the selected
// monitor's work area; position 0) and whether OK is enabled.
void UpdateAdapterInfo(StartupDialog* dlg);

// The dialog as the host's window takes it: its states, its procedure and
// the program's captions.
HostStartupDialogModel StartupDialogWindowModel(StartupDialog* dlg);


// Shows the dialog unless the display settings switch it off and "/s" did
// not ask for it; saves what its controls show when it closes. Without a
// display it is accepted unseen. 0 to go on, -1 when the player cancelled.
// The instance is the program's module handle; nothing here needs it.
int RunStartupDialog(void* instance);
