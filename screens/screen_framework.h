// Shared services of the system screens.
#pragma once

void CopyTextToClipboard();  // script name, last voice and message text

struct HostWindow;
// A quit without the question: QuitRequested set and a close posted to the
// window, which then shuts the game down (script end, fatal script errors).
void RequestQuit(HostWindow* window);
