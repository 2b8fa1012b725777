#include "platform/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// Finds the entry of dir whose name equals want ignoring case; an exact match wins.
bool FindEntryNoCase(const std::string& dir, const std::string& want, std::string* found) {
  struct stat st;
  std::string exact = dir + "/" + want;
  if (lstat(exact.c_str(), &st) == 0) {
    *found = want;
    return true;
  }
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (dirent* e = readdir(d)) {
    if (EqualNoCase(e->d_name, want)) {
      *found = e->d_name;
      ok = true;
      break;
    }
  }
  closedir(d);
  return ok;
}

}  // namespace

int HostCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = (unsigned char)FoldAscii(*a), cb = (unsigned char)FoldAscii(*b);
    if (ca != cb || ca == 0) return int(ca) - int(cb);
  }
}

std::string HostResolvePath(const std::string& baseDir, const std::string& gameName, bool confineLinks) {
  if (baseDir.empty() || gameName.empty()) return "";
  if (gameName[0] == '\\' || gameName[0] == '/') return "";
  if (gameName.size() >= 2 && gameName[1] == ':') return "";
  std::vector<std::string> parts;
  std::string cur;
  for (char c : gameName) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  if (parts.empty()) return "";
  std::string base = baseDir;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::vector<std::string> resolved;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p == ".") continue;
    if (p == "..") {
      if (resolved.empty()) return "";  // would leave the base folder
      resolved.pop_back();
      continue;
    }
    std::string dir = base;
    for (auto& r : resolved) dir += "/" + r;
    std::string found;
    if (FindEntryNoCase(dir, p, &found)) {
      resolved.push_back(found);
    } else if (i + 1 == parts.size()) {
      resolved.push_back(p);
    } else {
      return "";
    }
  }
  if (resolved.empty()) return "";
  std::string out = base;
  for (auto& r : resolved) out += "/" + r;
  // A symbolic link inside the data may not lead out of the base folder
  // either. A name that does not exist yet (a file about to be written) is
  // checked through the folder that will hold it.
  char realBase[PATH_MAX], realOut[PATH_MAX];
  if (confineLinks && realpath(base.c_str(), realBase)) {
    std::string probe = out;
    if (!realpath(probe.c_str(), realOut)) {
      probe = out.substr(0, out.rfind('/'));
      if (!realpath(probe.c_str(), realOut)) return "";
    }
    size_t n = strlen(realBase);
    if (strncmp(realOut, realBase, n) != 0 || (realOut[n] != '/' && realOut[n] != 0)) return "";
  }
  return out;
}

bool HostFileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HostDirExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostMakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  return errno == EEXIST && HostDirExists(path);
}

bool HostMakeDirs(const std::string& path) {
  if (path.empty()) return false;
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/' && !HostMakeDir(path.substr(0, i))) return false;
  return HostMakeDir(path);
}

int HostOpenRead(const std::string& path, int* err) {
  int e = 0;
  int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (path.empty()) e = ENOENT;
  else if (fd < 0) e = errno;
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
      e = errno;
    } else if (!S_ISREG(st.st_mode)) {
      e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
      int flags = fcntl(fd, F_GETFL);
      if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (e != 0) {
      close(fd);
      fd = -1;
    }
  }
  if (err) *err = e;
  return fd;
}

FILE* HostOpenReadStream(const std::string& path, int* err) {
  int fd = HostOpenRead(path, err);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    if (err) *err = errno;
    close(fd);
  }
  return f;
}

bool HostReadAt(int fd, void* out, size_t bytes, u64 at) {
  u8* to = static_cast<u8*>(out);
  while (bytes > 0) {
    const ssize_t n = pread(fd, to, bytes, off_t(at));
    if (n <= 0) return false;
    to += n;
    bytes -= size_t(n);
    at += u64(n);
  }
  return true;
}

bool HostReadFile(const std::string& path, std::vector<u8>* out, size_t maxBytes, int* err) {
  out->clear();
  int e = 0;
  int fd = HostOpenRead(path, &e);
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
      e = errno;
    } else if (u64(st.st_size) > maxBytes) {
      e = EFBIG;
    } else {
      out->resize(size_t(st.st_size));
      size_t got = 0;
      while (got < out->size()) {
        ssize_t n = read(fd, out->data() + got, out->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          e = n < 0 ? errno : EIO;  // shrank while being read
          break;
        }
        got += size_t(n);
      }
    }
    close(fd);
  }
  if (err) *err = e;
  if (e != 0) out->clear();
  return e == 0;
}

namespace {
const char kTempMark[] = ".tmp";
// The smallest unit a disk writes: a file no larger reaches it whole or not at all.
constexpr size_t kOneBlock = 4096;

void ReportWriteFailure(const std::string& path, const char* step, int e) {
  fprintf(stderr, "keltivane: cannot write %s (%s: %s); the old file is kept\n", path.c_str(), step, strerror(e));
}

// One helper thread for the file layer, started on first use: it flushes a
// file beside the caller's flush, and lets go of replaced files (below).
// Jobs run in the order posted; each gets a ticket to wait for. It is never
// destroyed, so that a file written late in the exit still finds it. A child
// forked from the game has no such thread: there jobs run on the caller, and
// nothing of the parent's is waited for.
struct FileHelper {
  std::mutex lock;
  std::condition_variable wake, finishedOne;
  std::deque<std::function<void()>> jobs;
  u64 posted = 0, finished = 0;
  std::atomic<pid_t> owner{0};  // the process the thread runs in

  bool Elsewhere() const {
    const pid_t o = owner.load();
    return o != 0 && o != getpid();
  }
  // The ticket; 0 when the job has run already.
  u64 Post(std::function<void()> job) {
    if (Elsewhere()) {
      job();
      return 0;
    }
    std::lock_guard<std::mutex> hold(lock);
    if (owner.load() == 0) {
      std::thread([this] { Run(); }).detach();
      owner = getpid();
    }
    jobs.push_back(std::move(job));
    wake.notify_one();
    return ++posted;
  }
  void Wait(u64 ticket) {
    if (ticket == 0 || Elsewhere()) return;
    std::unique_lock<std::mutex> hold(lock);
    finishedOne.wait(hold, [&] { return finished >= ticket; });
  }
  void Run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      wake.wait(hold, [&] { return !jobs.empty(); });
      std::function<void()> job = std::move(jobs.front());
      jobs.pop_front();
      hold.unlock();
      job();
      hold.lock();
      ++finished;
      finishedOne.notify_all();
    }
  }
};
FileHelper& Helper() {
  static FileHelper* helper = new FileHelper;
  return *helper;
}

// A replaced file's blocks are freed when its last reference goes, and on a
// disk mounted to discard freed blocks that waits for the device. A commit
// holds each file it replaces over the rename and lets the helper drop them
// once the new files are safe, so that no save waits for it. The next staging
// waits for that first: the space one save frees is free for the next.
std::atomic<u64> LastRelease{0};
void ReleaseReplaced(std::vector<int> fds) {
  if (fds.empty()) return;
  LastRelease = Helper().Post([fds = std::move(fds)] {
    for (int fd : fds) close(fd);
  });
}
void WaitForReleases() { Helper().Wait(LastRelease.load()); }

int FlushStaged(const HostStagedFile& f) { return f.fd < 0 || fsync(f.fd) == 0 ? 0 : errno; }

// When name is "<stem>.tmp<pid>" (the last ".tmp", digits only after it) of
// a writer that is gone: the length of its stem; 0 otherwise. A writer that
// still runs (this process, or another copy's) keeps its file.
size_t StaleTemporaryStem(const char* name) {
  const char* mark = strstr(name, kTempMark);
  for (const char* m = mark; m; m = strstr(m + 1, kTempMark)) mark = m;
  if (!mark || mark == name) return 0;
  const char* digits = mark + strlen(kTempMark);
  if (!*digits || strspn(digits, "0123456789") != strlen(digits) || strlen(digits) > 9) return 0;
  const long pid = strtol(digits, nullptr, 10);
  if (pid <= 0 || pid == getpid() || kill(pid_t(pid), 0) == 0 || errno != ESRCH) return 0;
  return size_t(mark - name);
}

// Only a plain file is removed: never a link or a folder of the same name.
bool RemovePlainFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0;
}

// The temporaries a killed writer left beside one file. A link's target may
// lie in a folder no start-up sweeps, so its writes clean up after
// themselves; only "<file>.tmp<pid>" of a writer that is gone goes, never
// another file of that folder.
int RemoveStaleTemporariesOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* d = base.empty() ? nullptr : opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, base.c_str(), base.size()) != 0 || StaleTemporaryStem(e->d_name) != base.size())
      continue;
    if (RemovePlainFile(dir + "/" + e->d_name)) ++removed;
  }
  closedir(d);
  return removed;
}
}  // namespace

namespace {
// waitForHelper: whether the helper's earlier work must be done first (see
// HostWriteReplaceableFile for the one writer that need not wait).
bool StageFile(const std::string& path, const void* data, size_t size, HostStagedFile* out, bool waitForHelper) {
  *out = HostStagedFile{};
  if (waitForHelper) WaitForReleases();
  // A link (a dotfile manager's, or the player's own) is written through: the
  // rename replaces its target, and the link keeps pointing at the new file.
  std::string target = path;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real)) {
      target = real;
    } else {
      // A dangling link: write where it points, made relative to its folder.
      char link[PATH_MAX];
      ssize_t n = readlink(path.c_str(), link, sizeof(link) - 1);
      if (n <= 0) {
        ReportWriteFailure(path, "readlink", errno);
        return false;
      }
      link[n] = 0;
      size_t slash = path.rfind('/');
      target = (link[0] == '/' || slash == std::string::npos) ? std::string(link) : path.substr(0, slash + 1) + link;
    }
    RemoveStaleTemporariesOf(target);
  }
  bool existed = false;
  mode_t mode = 0;
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ReportWriteFailure(target, "target", EISDIR);
      return false;
    }
    mode = st.st_mode & 07777;
    existed = true;
  }
  std::string tmp = target + kTempMark + std::to_string(getpid());
  // A new file gets what the umask allows; a replaced one its old mode.
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    ReportWriteFailure(target, "create", errno);
    return false;
  }
  const u8* p = static_cast<const u8*>(data);
  size_t left = size;
  int e = 0;
  const char* step = "write";
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      e = n < 0 ? errno : ENOSPC;
      break;
    }
    p += n;
    left -= size_t(n);
  }
  if (e == 0 && existed && fchmod(fd, mode) != 0) step = "chmod", e = errno;
  if (e != 0) {
    close(fd);
    unlink(tmp.c_str());
    ReportWriteFailure(target, step, e);
    return false;
  }
  // The disk starts on it now, so that files committed together are written
  // side by side rather than one after the other.
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  out->target = target;
  out->temporary = tmp;
  out->fd = fd;
  return true;
}
}  // namespace

bool HostStageFile(const std::string& path, const void* data, size_t size, HostStagedFile* out) {
  return StageFile(path, data, size, out, true);
}

bool HostCommitStagedFiles(HostStagedFile* files, size_t count) {
  bool all = true;
  // Every file reaches the disk before any is renamed, and no rename waits
  // behind another file's data. The files are flushed side by side, the
  // first here and the others on a helper: a flush that starts while the
  // other's is under way shares its commit instead of asking the disk for
  // one more after it.
  std::vector<int> flushErrors(count, 0);
  size_t first = 0;
  while (first < count && files[first].fd < 0) ++first;
  u64 others = 0;
  if (first + 1 < count)
    others = Helper().Post([&] {
      for (size_t i = first + 1; i < count; ++i) flushErrors[i] = FlushStaged(files[i]);
    });
  if (first < count) flushErrors[first] = FlushStaged(files[first]);
  Helper().Wait(others);
  for (size_t i = 0; i < count; ++i) {
    HostStagedFile& f = files[i];
    if (f.fd < 0) continue;
    int e = flushErrors[i];
    const char* step = "fsync";
    if (close(f.fd) != 0 && e == 0) step = "close", e = errno;
    f.fd = -1;
    if (e == 0) {
      f.committed = true;  // flushed; renamed below
    } else {
      unlink(f.temporary.c_str());
      ReportWriteFailure(f.target, step, e);
    }
  }
  std::vector<std::string> folders(count);  // of each renamed file
  std::vector<int> replaced;
  for (size_t i = 0; i < count; ++i) {
    HostStagedFile& f = files[i];
    if (!f.committed) {
      all = false;
      continue;
    }
    // A reference, not an opening: nothing is read, and no kind of file blocks.
    int old = open(f.target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (rename(f.temporary.c_str(), f.target.c_str()) != 0) {
      int e = errno;
      if (old >= 0) close(old);
      unlink(f.temporary.c_str());
      ReportWriteFailure(f.target, "rename", e);
      f.committed = false;
      all = false;
      continue;
    }
    if (old >= 0) replaced.push_back(old);
    size_t slash = f.target.rfind('/');
    folders[i] = slash == std::string::npos ? "." : slash == 0 ? "/" : f.target.substr(0, slash);
  }
  // The renames themselves reach the disk only with their folders: one flush
  // for each folder serves every file renamed in it. A folder that cannot be
  // flushed (one the player may write but not list cannot even be opened for
  // it) leaves its renames to the system's own write-back: the files are in
  // place, whole, and are reported as written, the flush failure on standard
  // error only. A file system that cannot flush folders at all (EINVAL) has
  // nothing more to give.
  for (size_t i = 0; i < count; ++i) {
    if (folders[i].empty()) continue;
    const std::string dir = folders[i];
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int e = dirFd < 0 ? errno : fsync(dirFd) != 0 ? errno : 0;
    if (dirFd >= 0) close(dirFd);
    if (e == EINVAL) e = 0;
    if (e != 0) fprintf(stderr, "keltivane: cannot flush the folder %s (%s)\n", dir.c_str(), strerror(e));
    for (size_t j = i; j < count; ++j)
      if (folders[j] == dir) folders[j].clear();
  }
  ReleaseReplaced(std::move(replaced));
  return all;
}

void HostWaitForReplacedFiles() { WaitForReleases(); }

void HostDiscardStagedFile(HostStagedFile* file) {
  if (file->fd < 0) return;
  close(file->fd);
  file->fd = -1;
  unlink(file->temporary.c_str());
}

bool HostWriteFileAtomic(const std::string& path, const void* data, size_t size) {
  HostStagedFile file;
  if (!HostStageFile(path, data, size, &file)) return false;
  return HostCommitStagedFiles(&file, 1);
}

bool HostWriteReplaceableFile(const std::string& path, const void* data, size_t size) {
  // A file of more than one block could reach the disk in part.
  if (size > kOneBlock) return HostWriteFileAtomic(path, data, size);
  // Its own flush is queued behind the helper's earlier work, so it is never
  // safe before that: there is nothing to wait for here.
  HostStagedFile file;
  if (!StageFile(path, data, size, &file, false)) return false;
  if (rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    const int e = errno;
    HostDiscardStagedFile(&file);
    ReportWriteFailure(file.target, "rename", e);
    return false;
  }
  const size_t slash = file.target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.target.substr(0, slash);
  LastRelease = Helper().Post([fd = file.fd, dir, target = file.target] {
    int e = fsync(fd) == 0 ? 0 : errno;
    if (close(fd) != 0 && e == 0) e = errno;
    if (e != 0) fprintf(stderr, "keltivane: cannot flush %s (%s)\n", target.c_str(), strerror(e));
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    e = dirFd < 0 ? errno : fsync(dirFd) != 0 ? errno : 0;
    if (dirFd >= 0) close(dirFd);
    if (e != 0 && e != EINVAL) fprintf(stderr, "keltivane: cannot flush the folder %s (%s)\n", dir.c_str(), strerror(e));
  });
  return true;
}

int HostRemoveStaleTemporaries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = readdir(d)) {
    const std::string full = dir + "/" + e->d_name;
    struct stat st;
    // A file of the folder that links elsewhere was written beside its target.
    char real[PATH_MAX];
    if (lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(full.c_str(), real))
      removed += RemoveStaleTemporariesOf(real);
    if (StaleTemporaryStem(e->d_name) > 0 && RemovePlainFile(full)) ++removed;
  }
  closedir(d);
  return removed;
}

std::vector<std::string> HostListDir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string full = dir + "/" + e->d_name;
    if (HostFileExists(full)) names.push_back(e->d_name);
  }
  closedir(d);
  return names;
}
