// The window that shows the start-up dialog's model (GTK 3).
#pragma once
#include <string>

struct StartupDialog;

// Shows the dialog modally: the model gets the init message, the player's
// changes and the button presses, and the destroy message when it closes.
// False, with the model untouched, when no window can be shown.
bool HostRunStartupDialog(StartupDialog* dlg);

// Test aids. A script set here runs once the dialog shows and may drive its
// controls as the player would: HostDialogSetValue sets a track bar position,
// a list selection, or a check box or radio button (1 on); HostDialogClick
// presses a button; HostDialogText reads a label (UTF-8).
typedef void (*HostDialogScript)();
void HostSetStartupDialogScript(HostDialogScript script);
void HostDialogSetValue(int controlId, int value);
void HostDialogClick(int controlId);
std::string HostDialogText(int controlId);
