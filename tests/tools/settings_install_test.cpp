#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

}  // namespace
