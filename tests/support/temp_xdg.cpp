/*
 * Redirects the XDG config and data variables to a temporary folder and restores them on
 * destruction, with small helpers for text files. The environment belongs to the whole process, so
 * nested objects must end in reverse order.
 */
#include "temp_xdg.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempXdgHome::TempXdgHome() {
  char tmpl[] = "/tmp/kelt-xdg-XXXXXX";
  root_ = mkdtemp(tmpl);
  // Unset and empty are told apart, so the destructor can unset what was not there.
  if (const char* v = getenv("XDG_CONFIG_HOME")) {
    hadConfig_ = true;
    oldConfig_ = v;
  }
  if (const char* v = getenv("XDG_DATA_HOME")) {
    hadData_ = true;
    oldData_ = v;
  }
  setenv("XDG_CONFIG_HOME", config().c_str(), 1);
  setenv("XDG_DATA_HOME", data().c_str(), 1);
}

TempXdgHome::~TempXdgHome() {
  if (hadConfig_) setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  if (hadData_) setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  std::error_code ec;
  // A test may have taken permissions from the root folder; removal needs them back. The error
  // code keeps the destructor from throwing.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}
