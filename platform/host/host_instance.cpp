#include "platform/host/host_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/host/host_system.h"
#include "platform/host/host_window.h"

namespace {
int g_lockFd = -1;
int g_listenFd = -1;
std::string g_socketPath;
std::string g_lockFolder;  // where the lock was found or made

const char kRaiseRequest[] = "raise\n";

// The folder that holds the lock and the socket: private to the user.
std::string RuntimeFolder() {
  const char* xdg = getenv("XDG_RUNTIME_DIR");
  if (xdg && xdg[0] == '/') return xdg;
  std::string dir = "/tmp/keltivane-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  struct stat st;
  // Someone else's folder of that name must not be trusted.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
  return dir;
}

bool MakeAddress(const std::string& path, sockaddr_un* addr) {
  if (path.empty() || path.size() >= sizeof(addr->sun_path)) return false;
  memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}
}  // namespace

int HostAcquireInstance(const char* title) {
  // Without a usable runtime folder the lock goes beside the settings: the
  // game must never run twice over the same files for want of a lock.
  int fd = -1;
  std::string dir;
  for (const std::string& candidate : {RuntimeFolder(), HostConfigDir()}) {
    if (candidate.empty()) continue;
    if (candidate != RuntimeFolder()) HostMakeDirs(candidate);
    fd = open((candidate + "/" + title + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      dir = candidate;
      break;
    }
  }
  if (fd < 0) {
    fprintf(stderr, "keltivane: no folder can hold the single-instance lock\n");
    return kInstanceError;
  }
  g_lockFolder = dir;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return kInstanceOther;
  }
  g_lockFd = fd;
  g_socketPath = dir + "/" + title + ".sock";
  sockaddr_un addr;
  if (MakeAddress(g_socketPath, &addr)) {
    unlink(g_socketPath.c_str());  // left behind by a copy that died; we hold the lock
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && listen(s, 4) == 0) {
      g_listenFd = s;
    } else if (s >= 0) {
      close(s);
    }
  }
  // Without the socket the game still runs; only the raise is lost.
  return kInstanceFirst;
}

bool HostAskOtherInstanceToRaise(const char* title) {
  std::string dir = g_lockFolder.empty() ? RuntimeFolder() : g_lockFolder;
  sockaddr_un addr;
  if (dir.empty() || !MakeAddress(dir + "/" + title + ".sock", &addr)) return false;
  // The first copy may still be between taking the lock and listening.
  for (int attempt = 0; attempt < 20; ++attempt) {
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
      bool ok = write(s, kRaiseRequest, sizeof(kRaiseRequest) - 1) == ssize_t(sizeof(kRaiseRequest) - 1);
      close(s);
      return ok;
    }
    close(s);
    usleep(50 * 1000);
  }
  return false;
}

void HostReleaseInstance() {
  if (g_listenFd >= 0) {
    close(g_listenFd);
    g_listenFd = -1;
    unlink(g_socketPath.c_str());
  }
  if (g_lockFd >= 0) {
    close(g_lockFd);
    g_lockFd = -1;
  }
}

int HostPollInstanceRequests() {
  if (g_listenFd < 0) return 0;
  // Asked every pass: a poll that finds nothing is far cheaper than an
  // accept that fails (which makes and drops a socket each time).
  pollfd pending{g_listenFd, POLLIN, 0};
  if (poll(&pending, 1, 0) <= 0) return 0;
  int served = 0;
  for (;;) {
    int c = accept4(g_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) break;
    // The request is a short fixed line; anything else is ignored.
    char buf[16] = {};
    ssize_t n = 0;
    for (int tries = 0; tries < 20 && n < ssize_t(sizeof(kRaiseRequest) - 1); ++tries) {
      ssize_t r = read(c, buf + n, sizeof(buf) - 1 - size_t(n));
      if (r > 0) n += r;
      else if (r == 0) break;
      else usleep(1000);
    }
    close(c);
    if (n == ssize_t(sizeof(kRaiseRequest) - 1) && !memcmp(buf, kRaiseRequest, size_t(n))) {
      HostWindow* w = HostCurrentWindow();
      if (w) {
        if (HostIsWindowMinimised(w)) HostRestoreWindow(w);
        HostRaiseWindow(w);
      }
      fprintf(stderr, "keltivane: another start asked for the window; brought to the front\n");
      ++served;
    }
  }
  return served;
}
