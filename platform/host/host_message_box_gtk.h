// The message box of the dialog module (GTK 3), reached through the module's
// table (host_module.h). Texts are UTF-8. Module-internal.
#pragma once
#include <string>

#include "platform/host/host_message_box.h"

int GtkShowMessageBox(u32 type, const char* caption, const char* text);
void GtkSetMessageBoxScript(HostMessageBoxScript script);
std::string GtkMessageBoxText();
void GtkAnswerMessageBox();
