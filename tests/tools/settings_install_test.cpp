#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "state/user_settings.h"
#include "support/temp_xdg.h"

namespace {

int RunInstall(const std::string& args) {
  return system(("'" KELT_ASSET_EXE "' settings-install " + args + " >/dev/null 2>&1").c_str());
}

TEST(SettingsInstall, WritesTheKeyAndKeepsThePlayersValuesOnReinstall) {
  TempXdgHome home;
  std::string key = home.config() + "/software/Vantrel/Keltivane";
  ASSERT_EQ(RunInstall("/games/first"), 0);
  std::string text = ReadTextFile(key);
  EXPECT_NE(text.find("InstallDir=str:/games/first"), std::string::npos) << text;
  EXPECT_NE(text.find("InstallType=dword:2"), std::string::npos) << text;
  EXPECT_NE(text.find("Dialog=dword:1"), std::string::npos) << text;
  EXPECT_NE(text.find("FontEdge=dword:1"), std::string::npos) << "read text, dark red, needs its light edge";
  EXPECT_EQ(text.find("WndPos"), std::string::npos) << "the window is centred at the first start";
  // The player changes a setting; installing elsewhere keeps it.
  size_t at = text.find("MsgSpeed=dword:2");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 16, "MsgSpeed=dword:4");
  WriteTextFile(key, text);
  ASSERT_EQ(RunInstall("/games/second"), 0);
  text = ReadTextFile(key);
  EXPECT_NE(text.find("InstallDir=str:/games/second"), std::string::npos) << text;
  EXPECT_NE(text.find("MsgSpeed=dword:4"), std::string::npos) << text;
  EXPECT_NE(RunInstall(""), 0);
  EXPECT_NE(RunInstall("/" + std::string(300, 'x')), 0) << "longer than the game's path field";
}

// Installation folders are native names: a relative one is stored absolute,
// non-ASCII ones as the UTF-8 they are (also characters Shift-JIS lacks),
// and the game reads back the very same bytes, from the tool or by hand.
TEST(SettingsInstall, FoldersAreStoredAbsoluteAsUtf8) {
  TempXdgHome home;
  const std::string folder = "ゲーム/café";
  ASSERT_EQ(system(("cd '" + home.root() + "' && '" KELT_ASSET_EXE "' settings-install '" + folder +
                    "' >/dev/null 2>&1").c_str()),
            0);
  std::string key = home.config() + "/software/Vantrel/Keltivane";
  const std::string absolute = home.root() + "/" + folder;
  std::string text = ReadTextFile(key);
  EXPECT_NE(text.find("InstallDir=str:" + absolute + "\n"), std::string::npos) << text;
  memset(&GameSettings, 0, sizeof GameSettings);
  setenv("KELTIVANE_HEADLESS", "1", 1);
  ASSERT_EQ(LoadSettings(), 1);
  EXPECT_EQ(std::string(GameSettings.InstallDir), absolute);
  EXPECT_EQ(std::string(GameSettings.InstallSrc), absolute);

  // Written by hand, in UTF-8, as a player would.
  size_t at = text.find("InstallDir=");
  text.insert(at, "InstallDir=str:/srv/ゲーム\n");
  text.erase(text.find("InstallDir=str:" + absolute), ("InstallDir=str:" + absolute + "\n").size());
  WriteTextFile(key, text);
  ASSERT_EQ(LoadSettings(), 1);
  EXPECT_EQ(std::string(GameSettings.InstallDir), "/srv/ゲーム");
}

}  // namespace
