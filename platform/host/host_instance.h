// One copy of the program over one set of saves: a lock file named from the
// product's title in the user's data folder, beside the saves (the settings'
// folder when that cannot be made), the same for every copy whatever runtime
// folder it has. The copy holding it listens on a local socket in its runtime
// folder ($XDG_RUNTIME_DIR, else a private folder under /tmp) and writes that
// socket's path into the lock file; a later start finds the lock held, asks
// the running copy there to bring its window to the front, and ends.
#pragma once

enum HostInstanceResult { kInstanceFirst = 1, kInstanceOther = 0, kInstanceError = -1 };

// Takes the lock for the life of the process and starts listening for raise
// requests. kInstanceOther when another process holds it.
int HostAcquireInstance(const char* title);
// Asks the copy that holds the lock to raise its window; true when it answered.
bool HostAskOtherInstanceToRaise(const char* title);
// Lets go of the lock and the socket (end of the process, tests).
void HostReleaseInstance();
// Called by the message pump: serves pending raise requests by restoring and
// raising the current window. Returns the number served.
int HostPollInstanceRequests();
