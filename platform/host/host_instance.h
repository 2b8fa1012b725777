// One copy of the program per user: a lock file named from the product's
// title in the runtime folder ($XDG_RUNTIME_DIR, else a private folder under
// /tmp). A later start finds the lock held, asks the running copy over a local
// socket beside the lock to bring its window to the front, and ends.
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
