// Shared services of the system screens.
#pragma once

void CopyTextToClipboard();  // script name, last voice and message text
