// The desktop clipboard.
#pragma once
#include <string>

// Puts UTF-8 text on the clipboard; false when there is no clipboard (no
// display, or the desktop refused it).
bool HostSetClipboardText(const std::string& utf8);
