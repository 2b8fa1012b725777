#include "platform/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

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

std::string HostResolvePath(const std::string& baseDir, const std::string& gameName) {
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
  if (realpath(base.c_str(), realBase)) {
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

bool HostReadFile(const std::string& path, std::vector<u8>* out, size_t maxBytes) {
  out->clear();
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > maxBytes) {
    fclose(f);
    return false;
  }
  out->resize(size_t(st.st_size));
  size_t got = out->empty() ? 0 : fread(out->data(), 1, out->size(), f);
  fclose(f);
  if (got != out->size()) {
    out->clear();
    return false;
  }
  return true;
}

bool HostWriteFileAtomic(const std::string& path, const void* data, size_t size) {
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const u8* p = static_cast<const u8*>(data);
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= size_t(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  // The rename itself reaches the disk only with its folder.
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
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
