/*
 * Writes values into the user and display keys of a temporary data home, runs LoadSettings,
 * SaveSettings or InitSaveFolder, and checks the globals they fill and the bytes left in the keys.
 * GameSettings is shared by the whole program, so the fixture zeroes it before each test. Keys are
 * filled before the load with SetDword, SetText and Install. Get reads the raw stored type and
 * bytes back, which shows what a save really wrote instead of what a later load would make of it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_keystore.h"
#include "platform/host/sjis.h"
#include "state/display_settings.h"
#include "state/user_settings.h"
#include "support/temp_xdg.h"

namespace {

const char* kUserKey = "software\\Vantrel\\Keltivane";
const char* kDispKey = "software\\Vantrel\\Keltivane_Disp";

// The bytes are laid out by hand, low byte first, so the stored form does not depend on the
// machine: 600 is 0x258 and becomes 58 02 00 00.
void SetDword(HostKey* key, const char* name, u32 v) {
  u8 b[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
  HostSetValue(key, name, kKeyTypeDword, b, 4);
}

// The stored length counts the terminating NUL, so "1" takes two bytes.
void SetText(HostKey* key, const char* name, const std::string& s) {
  HostSetValue(key, name, kKeyTypeString, s.c_str(), s.size() + 1);
}

// Opens the key without creating it, so looking never changes what a test is about to check. A
// missing key gives an empty vector and type 0.
std::vector<u8> Get(const char* keyPath, const char* name, u32* type = nullptr) {
  HostKey* key = HostOpenKey(keyPath, false);
  std::vector<u8> data;
  u32 t = 0;
  if (key) HostQueryValue(key, name, &t, &data);
  HostCloseKey(key);
  if (type) *type = t;
  return data;
}

class UserSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    memset(&GameSettings, 0, sizeof GameSettings);
    SafeMode = 0;
    setenv("KELTIVANE_HEADLESS", "1", 1);
  }
  // The key as an installer leaves it.
  void Install(void (*extra)(HostKey*) = nullptr) {
    HostKey* key = HostOpenKey(kUserKey, true);
    SetDword(key, "InstallType", 2);
    SetText(key, "InstallDir", "/opt/game");
    SetText(key, "InstallSrc", "/media/disc");
    u8 msgPos[8] = {10, 0, 0, 0, 0x58, 2, 0, 0};  // (10, 600)
    HostSetValue(key, "MsgPos", kKeyTypeBinary, msgPos, 8);
    SetDword(key, "D3D.Tex16", 1);
    SetDword(key, "MsgSpeed", 3);
    SetDword(key, "MsgAlpha", 9);
    SetDword(key, "LogAlpha", 9);
    SetDword(key, "AutoMsg", 7);
    // Runs last, with the key still open, so a test can add values or overwrite the ones above.
    if (extra) extra(key);
    HostCloseKey(key);
  }
  TempXdgHome home_;
};

TEST_F(UserSettingsTest, MissingKeyFails) {
  EXPECT_EQ(LoadSettings(), 0);
  SaveSettings();  // never creates the key
  EXPECT_EQ(HostOpenKey(kUserKey, false), nullptr);
}

TEST_F(UserSettingsTest, LoadSaveRoundTrip) {
  // The lambda captures nothing; only then does it convert to the plain function pointer that
  // Install takes.
  Install([](HostKey* key) {
    u8 wnd[8] = {0x64, 0, 0, 0, 0xf6, 0xff, 0xff, 0xff};  // (100, -10)
    HostSetValue(key, "WndPos", kKeyTypeBinary, wnd, 8);
    // Font names are stored as Shift-JIS, so the UTF-8 literal is converted on the way in and back
    // again for the comparison.
    SetText(key, "FontName", Utf8ToSjis("ＭＳ 明朝"));
  });
  // The display key decides JoyPadSetting.
  HostKey* disp = HostOpenKey(kDispKey, true);
  SetDword(disp, "JoyPad", 2);
  HostCloseKey(disp);

  ASSERT_EQ(LoadSettings(), 1);
  EXPECT_EQ(GameSettings.InstallType, 2u);
  EXPECT_STREQ(GameSettings.InstallDir, "/opt/game");
  EXPECT_EQ(GameSettings.WndPos[0], 100);
  EXPECT_EQ(GameSettings.WndPos[1], -10);
  EXPECT_EQ(GameSettings.MsgSpeed, 3u);
  EXPECT_EQ(GameSettings.D3DTex16, 1u);
  EXPECT_EQ(SjisToUtf8(GameSettings.FontName), "ＭＳ 明朝");
  EXPECT_EQ(JoyPadSetting, 2u);
  EXPECT_EQ(MsgPosDefault[0], 10);
  EXPECT_EQ(MsgPosDefault[1], 600);

  Point p;
  // With (10, 600) stored the result is (0, 496). Below, a y of 100 is kept and -40 becomes 0, so
  // y is limited at both ends.
  GetMessageWindowPos(&p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 496);
  GameSettings.MsgPos[0] = -20;
  GameSettings.MsgPos[1] = 100;
  GetMessageWindowPos(&p);
  EXPECT_EQ(p.x, 0);  // a negative position would read outside the screen image
  EXPECT_EQ(p.y, 100);
  GameSettings.MsgPos[1] = -40;
  GetMessageWindowPos(&p);
  EXPECT_EQ(p.y, 0);

  // Edit, save, and change what is never written: those keep their stored values.
  GameSettings.Volume[0] = 600;
  GameSettings.Mute[23] = 1;
  GameSettings.DisplayMode = 1;
  SetFontName(Utf8ToSjis("ＭＳ ゴシック").c_str());
  // This and the next two assignments must not reach the key, and neither must the MsgPos changed
  // above; the four edits before them must.
  strcpy(GameSettings.InstallDir, "/elsewhere");
  GameSettings.InstallType = 0;
  GameSettings.D3DTex16 = 0;
  SaveSettings();

  u32 type;
  std::vector<u8> font = Get(kUserKey, "FontName", &type);
  std::string expectFont = Utf8ToSjis("ＭＳ ゴシック");
  expectFont.push_back(0);
  EXPECT_EQ(std::string(font.begin(), font.end()), expectFont);  // with its NUL
  EXPECT_EQ(type, kKeyTypeString);
  std::vector<u8> volume = Get(kUserKey, "Volume", &type);
  // 24 entries of four bytes each.
  ASSERT_EQ(volume.size(), 96u);
  EXPECT_EQ(type, kKeyTypeBinary);
  EXPECT_EQ(volume[0] | volume[1] << 8, 600);
  // Install stored MsgSpeed as a DWORD, so the binary type shows that the save rewrote it.
  // InstallType still has its DWORD type and its 2, which shows that it was left alone.
  EXPECT_EQ(Get(kUserKey, "MsgSpeed", &type), (std::vector<u8>{3, 0, 0, 0}));
  EXPECT_EQ(type, kKeyTypeBinary);  // numbers go back as raw bytes
  EXPECT_EQ(Get(kUserKey, "InstallType", &type), (std::vector<u8>{2, 0, 0, 0}));
  EXPECT_EQ(type, kKeyTypeDword);
  EXPECT_EQ(Get(kUserKey, "D3D.Tex16"), (std::vector<u8>{1, 0, 0, 0}));
  std::vector<u8> dir = Get(kUserKey, "InstallDir");
  EXPECT_STREQ(reinterpret_cast<const char*>(dir.data()), "/opt/game");
  EXPECT_EQ(Get(kUserKey, "MsgPos"), (std::vector<u8>{10, 0, 0, 0, 0x58, 2, 0, 0}));
  EXPECT_TRUE(Get(kUserKey, "D3D.DisableTnL").empty());  // never there, never written

  // Cleared so that the values checked below can only have come from the key.
  memset(&GameSettings, 0, sizeof GameSettings);
  ASSERT_EQ(LoadSettings(), 1);
  EXPECT_EQ(GameSettings.Volume[0], 600u);
  EXPECT_EQ(GameSettings.Mute[23], 1u);
  EXPECT_EQ(GameSettings.DisplayMode, 1u);
  EXPECT_EQ(GameSettings.WndPos[1], -10);
  EXPECT_EQ(GameSettings.InstallType, 2u);
  EXPECT_EQ(SjisToUtf8(GameSettings.FontName), "ＭＳ ゴシック");
}

TEST_F(UserSettingsTest, MissingWndPosCentresOnMonitor) {
  Install();
  HostKey* disp = HostOpenKey(kDispKey, true);
  // 1408x792, four steps of 32 by 18 above 1280x720. Install stores no WndPos, which is what makes
  // the load work out a position.
  SetDword(disp, "Size_Window.Width", 1280 + 32 * 4);
  SetDword(disp, "Size_Window.Height", 720 + 18 * 4);
  HostCloseKey(disp);
  ASSERT_EQ(LoadSettings(), 1);
  // The headless monitor is 1920x1080 at 0,0.
  EXPECT_EQ(GameSettings.WndPos[0], 960 - 1408 / 2);
  // Half the window is taken from the monitor's centre: 540 - 396 = 144 here, 960 - 704 = 256
  // above.
  EXPECT_EQ(GameSettings.WndPos[1], 540 - 792 / 2);

  // A monitor index beyond the list centres on the first monitor; a window
  // larger than the monitor keeps to its top-left corner.
  disp = HostOpenKey(kDispKey, true);
  // Plain centring of 4000x3000 would give 960 - 2000 = -1040 and 540 - 1500 = -960, so the zeros
  // below show the limit. They also show that a second load works the position out again instead
  // of keeping the first one.
  SetDword(disp, "Adapter", 5);
  SetDword(disp, "Size_Window.Width", 4000);
  SetDword(disp, "Size_Window.Height", 3000);
  HostCloseKey(disp);
  ASSERT_EQ(LoadSettings(), 1);
  EXPECT_EQ(GameSettings.WndPos[0], 0);
  EXPECT_EQ(GameSettings.WndPos[1], 0);
}

TEST_F(UserSettingsTest, OddValuesAreReadSafely) {
  Install([](HostKey* key) {
    SetDword(key, "MsgSpeed", 9);                 // would never type
    SetDword(key, "AutoMsg", 11);                 // past the timing table
    SetDword(key, "MsgAlpha", 0);
    SetDword(key, "LogAlpha", 12);
    u8 vol[4 * kVolumeEntries] = {0xe8, 0x03, 0, 0, 0xe9, 0x03, 0, 0};  // 1000, 1001, 0...
    HostSetValue(key, "Volume", kKeyTypeBinary, vol, sizeof vol);
    SetDword(key, "Mute", 5);                     // one word of 24: would zero the rest
    SetText(key, "SkipType", "1");                // text where a number belongs: ignored
    SetDword(key, "RButtonMode", 3);              // a DWORD where a 4-byte number belongs is fine
    u8 wide[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    HostSetValue(key, "SelSkip", kKeyTypeBinary, wide, 8);  // longer than the setting: not read
    std::string longDir(300, 'd');
    SetText(key, "InstallSrc", longDir);          // would not fit: not read
    // Six bytes: a, b, NUL, c, d and the literal's own closing NUL.
    HostSetValue(key, "SpecialFontName", kKeyTypeString, "ab\0cd", 6);  // text ends at the first NUL
    std::vector<u8> noNul(1024, 'f');
    HostSetValue(key, "FontName", kKeyTypeBinary, noNul.data(), noNul.size());
  });
  GameSettings.Mute[3] = 1;  // what the setting held before: kept
  ASSERT_EQ(LoadSettings(), 1);
  EXPECT_EQ(GameSettings.Mute[0], 0u);
  EXPECT_EQ(GameSettings.Mute[3], 1u);
  // A bad number is replaced by a fixed value, not by the nearest limit: MsgSpeed 9 gives 2,
  // AutoMsg 11 gives 7, MsgAlpha 0 and LogAlpha 12 both give 9. Volume differs, since 1001 is
  // brought down to 1000.
  EXPECT_EQ(GameSettings.MsgSpeed, 2u);
  EXPECT_EQ(GameSettings.AutoMsg, 7u);
  EXPECT_EQ(GameSettings.MsgAlpha, 9u);
  EXPECT_EQ(GameSettings.LogAlpha, 9u);
  EXPECT_EQ(GameSettings.Volume[0], 1000u);
  EXPECT_EQ(GameSettings.Volume[1], 1000u);
  EXPECT_EQ(GameSettings.Volume[2], 0u);
  EXPECT_EQ(GameSettings.SkipType, 0u);
  EXPECT_EQ(GameSettings.RButtonMode, 3u);
  EXPECT_EQ(GameSettings.SelSkip, 0u);
  EXPECT_STREQ(GameSettings.InstallSrc, "");
  EXPECT_STREQ(GameSettings.FontName, "");
  EXPECT_STREQ(GameSettings.SpecialFontName, "ab");
  // Index 3 is where the c stood in the stored bytes; a zero there shows that nothing after the
  // NUL was copied.
  EXPECT_EQ(GameSettings.SpecialFontName[3], 0);
}

TEST_F(UserSettingsTest, SaveFolderUnderUserData) {
  ASSERT_EQ(InitSaveFolder(), 1);
  EXPECT_EQ(std::string(SaveFolder), home_.data() + "/Vantrel/Dovranique");
  EXPECT_STREQ(SaveExtension, "DovraniqueSave-Vantrel");
  EXPECT_TRUE(HostDirExists(SaveFolder));
  // Without a usable data folder the saves go beside the installation.
  setenv("XDG_DATA_HOME", "/proc/no-such-folder", 1);
  strcpy(GameSettings.InstallDir, home_.root().c_str());
  ASSERT_EQ(InitSaveFolder(), 1);
  EXPECT_EQ(std::string(SaveFolder), home_.root() + "/savedata");
}

}  // namespace
