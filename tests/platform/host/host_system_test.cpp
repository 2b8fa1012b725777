/*
 * Checks what the host works out from environment variables: the default language, the user's
 * folders, and whether there is a display and which monitors it has. Each test changes variables
 * through an EnvScope, calls the host and compares the answer, and the scope puts the variables
 * back when it ends. Several tests change a variable and ask again, so they also need the host to
 * read the environment at each call instead of remembering its first answer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/host_monitors.h"
#include "platform/host/host_system.h"

namespace {

// Sets or clears environment variables for one scope.
class EnvScope {
 public:
  // A null value unsets the variable. The old value is copied into saved_ before the change,
  // because setenv may invalidate the pointer getenv gave.
  void Set(const char* name, const char* value) {
    const char* old = getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Undone from last to first: a name set twice has two records, and the older one, with the value
  // from before the scope, must be restored last.
  ~EnvScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
      else unsetenv(it->name.c_str());
    }
  }

 private:
  // had tells a variable that was set but empty from one that was not set, since both are saved
  // with an empty value.
  struct Saved {
    std::string name, value;
    bool had;
  };
  std::vector<Saved> saved_;
};

TEST(HostSystem, DefaultLanguageFollowsLocaleVariables) {
  // LC_ALL wins over LC_MESSAGES, which wins over LANG. The language part must be exactly "ja" in
  // either case, so "jav_ID" gives 0 although it starts with the same letters.
  struct Case {
    const char *all, *messages, *lang;
    u16 expected;
  } cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", kLanguageJapanese},
      {nullptr, nullptr, "ja", kLanguageJapanese},
      {nullptr, nullptr, "ja_JP.eucJP@mod", kLanguageJapanese},
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", kLanguageJapanese},
      {"en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", 0x09},
      {"", "", "ja_JP.UTF-8", kLanguageJapanese},  // empty counts as unset
      {nullptr, nullptr, "C", 0},
      {nullptr, nullptr, "C.UTF-8", 0},
      {nullptr, nullptr, "POSIX", 0},
      {nullptr, nullptr, nullptr, 0},
      {nullptr, nullptr, "jav_ID", 0},
      {nullptr, nullptr, "JA_jp", kLanguageJapanese},
  };
  for (const Case& c : cases) {
    // A scope for each case, so a null field really means unset and nothing carries over from the
    // case before.
    EnvScope env;
    env.Set("LC_ALL", c.all);
    env.Set("LC_MESSAGES", c.messages);
    env.Set("LANG", c.lang);
    EXPECT_EQ(HostDefaultLanguageId(), c.expected) << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
                                                   << " " << (c.lang ? c.lang : "-");
  }
}

TEST(HostSystem, UserFoldersFollowXdgRules) {
  EnvScope env;
  env.Set("HOME", "/home/player");
  env.Set("XDG_CONFIG_HOME", nullptr);
  env.Set("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(HostConfigDir(), "/home/player/.config");
  EXPECT_EQ(HostDataDir(), "/home/player/.local/share");
  // The slash at the end is dropped, and a relative path is ignored in favour of the default under
  // HOME.
  env.Set("XDG_CONFIG_HOME", "/cfg/");
  env.Set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(HostConfigDir(), "/cfg");
  EXPECT_EQ(HostDataDir(), "/home/player/.local/share");
}

TEST(HostSystem, HeadlessMonitorAndWindowFrame) {
  EnvScope env;
  env.Set("KELTIVANE_HEADLESS", "1");
  EXPECT_TRUE(HostIsHeadless());
  std::vector<HostMonitor> list = HostListMonitors();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].bounds.right, 1920);
  EXPECT_EQ(list[0].bounds.bottom, 1080);
  Rect r = HostAdjustWindowedRect(Rect{0, 0, 1280, 720});
  EXPECT_EQ(r.right - r.left, 1280);
  // With the override gone, a missing DISPLAY and WAYLAND_DISPLAY make the host headless, and
  // naming one of them is enough to end that.
  env.Set("KELTIVANE_HEADLESS", nullptr);
  env.Set("DISPLAY", nullptr);
  env.Set("WAYLAND_DISPLAY", nullptr);
  EXPECT_TRUE(HostIsHeadless());
  env.Set("DISPLAY", ":99");
  EXPECT_FALSE(HostIsHeadless());
  // With a display the list comes from the video system (here its dummy driver).
  env.Set("SDL_VIDEODRIVER", "dummy");
  list = HostListMonitors();
  ASSERT_FALSE(list.empty());
  EXPECT_GT(list[0].bounds.right - list[0].bounds.left, 0);
  EXPECT_GT(list[0].workArea.bottom - list[0].workArea.top, 0);
  EXPECT_FALSE(list[0].name.empty());
}

}  // namespace
