/*
 * Answers questions about the user and the machine from environment variables, the password
 * database and the processor. It keeps no variables of its own, so a changed environment shows in
 * the next call. The folder functions only build paths; they neither create nor test the folders,
 * so callers must expect one that is missing.
 */
#include "platform/host/host_system.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

std::string HomeDir() {
  const char* home = getenv("HOME");
  if (home && home[0] == '/') return home;
  // getpwuid may hand back static storage; returning a std::string copies the path out before a
  // later lookup can overwrite it.
  if (passwd* pw = getpwuid(getuid())) {
    if (pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  }
  return "/tmp";
}

// The XDG rules: a relative or empty value is to be ignored.
std::string XdgDir(const char* var, const char* fallbackUnderHome) {
  const char* v = getenv(var);
  std::string dir = (v && v[0] == '/') ? std::string(v) : HomeDir() + "/" + fallbackUnderHome;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// A variable set to nothing counts as unset, so an empty LC_ALL lets LC_MESSAGES or LANG decide.
const char* NonEmptyEnv(const char* var) {
  const char* v = getenv(var);
  return (v && v[0]) ? v : nullptr;
}

}  // namespace

std::string HostConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }
std::string HostDataDir() { return XdgDir("XDG_DATA_HOME", ".local/share"); }

u16 HostDefaultLanguageId() {
  const char* loc = NonEmptyEnv("LC_ALL");
  if (!loc) loc = NonEmptyEnv("LC_MESSAGES");
  if (!loc) loc = NonEmptyEnv("LANG");
  if (!loc) return 0;
  // "ja_JP.UTF-8", "ja.eucJP", "ja": the language is what comes before the
  // territory, codeset and modifier.
  char lang[8] = {};
  size_t n = 0;
  while (loc[n] && loc[n] != '_' && loc[n] != '.' && loc[n] != '@' && n < sizeof(lang) - 1) {
    // Setting bit 0x20 lowers ASCII capitals: 'J' (0x4A) becomes 'j' (0x6A), so "JA_JP" matches
    // "ja".
    lang[n] = char(loc[n] | 0x20);
    ++n;
  }
  // The loop also stops after seven letters, leaving room for the NUL. A longer name such as
  // "japanese" is refused here.
  if (loc[n] && loc[n] != '_' && loc[n] != '.' && loc[n] != '@') return 0;
  static const struct {
    const char* code;
    u16 id;
  } kLanguages[] = {
      {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
      {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0a}, {"fi", 0x0b}, {"fr", 0x0c},
      {"he", 0x0d}, {"hu", 0x0e}, {"is", 0x0f}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
      {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
      {"ru", 0x19}, {"sv", 0x1d}, {"th", 0x1e}, {"tr", 0x1f}, {"uk", 0x22}, {"vi", 0x2a},
  };
  for (const auto& l : kLanguages) {
    if (strcmp(lang, l.code) == 0) return l.id;
  }
  return 0;
}

bool HostIsHeadless() {
  const char* h = getenv("KELTIVANE_HEADLESS");
  if (h && strcmp(h, "1") == 0) return true;
  return !NonEmptyEnv("DISPLAY") && !NonEmptyEnv("WAYLAND_DISPLAY");
}

bool HostCpuHasAvx2() {
  // May run before the constructors, which is when the check needs this.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
