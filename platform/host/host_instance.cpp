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
#include <functional>
#include <string>

#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/host/host_system.h"
#include "platform/host/host_window.h"

namespace {
int g_lockFd = -1;
int g_listenFd = -1;
std::string g_socketPath;
std::string g_lockPath;  // the lock file found or made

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

namespace {
// The socket's path, as the copy holding the lock wrote it into the lock
// file; "" while it has written none (or wrote no usable path).
std::string ReadSocketPath(const std::string& lockPath) {
  const int fd = open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return "";
  char buf[sizeof(sockaddr_un::sun_path) + 2] = {};
  const ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 1 || buf[n - 1] != '\n') return "";
  const std::string path(buf, size_t(n - 1));
  sockaddr_un addr;
  return path[0] == '/' && path.find('\0') == std::string::npos && MakeAddress(path, &addr) ? path : "";
}
}  // namespace

int HostAcquireInstance(const char* title) {
  // The lock lies beside the saves it protects, in one place for every copy
  // that uses them, whatever runtime folder each was given; the settings'
  // folder holds it when the data folder cannot be made.
  int fd = -1;
  std::string lockPath;
  for (const std::string& candidate : {HostDataDir(), HostConfigDir()}) {
    if (candidate.empty() || !HostMakeDirs(candidate)) continue;
    lockPath = candidate + "/" + title + ".lock";
    fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) break;
  }
  if (fd < 0) {
    fprintf(stderr, "keltivane: no folder can hold the single-instance lock\n");
    return kInstanceError;
  }
  g_lockPath = lockPath;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return kInstanceOther;
  }
  g_lockFd = fd;
  // The socket lives in this copy's runtime folder (a data folder's path may
  // be too long for a socket's name); the lock file tells later copies where.
  // Named for the lock too, so that copies over other saves that share the
  // runtime folder keep sockets of their own.
  const std::string runtime = RuntimeFolder();
  char tag[24];
  std::snprintf(tag, sizeof tag, ".%016zx.sock", std::hash<std::string>{}(lockPath));
  g_socketPath = runtime.empty() ? "" : runtime + "/" + title + tag;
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
  const std::string line = g_listenFd >= 0 ? g_socketPath + "\n" : "";
  if (ftruncate(fd, 0) != 0 ||
      (!line.empty() && pwrite(fd, line.data(), line.size(), 0) != ssize_t(line.size())))
    fprintf(stderr, "keltivane: cannot note the raise socket in %s\n", lockPath.c_str());
  // Without the socket the game still runs; only the raise is lost.
  return kInstanceFirst;
}

bool HostAskOtherInstanceToRaise(const char* title) {
  (void)title;
  // The first copy may still be between taking the lock and listening.
  for (int attempt = 0; attempt < 20; ++attempt) {
    sockaddr_un addr;
    const std::string path = g_lockPath.empty() ? "" : ReadSocketPath(g_lockPath);
    if (!path.empty() && MakeAddress(path, &addr)) {
      int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (s < 0) return false;
      if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        bool ok = write(s, kRaiseRequest, sizeof(kRaiseRequest) - 1) == ssize_t(sizeof(kRaiseRequest) - 1);
        close(s);
        return ok;
      }
      close(s);
    }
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
    if (ftruncate(g_lockFd, 0) != 0) {
      // The socket's name stays in the file; a later start finds nothing there.
    }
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
