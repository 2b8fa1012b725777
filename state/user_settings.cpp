#include "state/system_ui_flags.h"
#include "state/user_settings.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/host_keystore.h"
#include "platform/host/host_monitors.h"
#include "platform/host/sjis.h"
#include "state/display_settings.h"
#include "state/monitor_list.h"
#include "shell/settings_key.h"

namespace {

// Paths are native file names (UTF-8); texts are game text (Shift-JIS).
enum SettingKind { kNumbers, kText, kPath };

struct SettingValue {
  const char* name;
  void* field;
  size_t width;
  SettingKind kind;
};

#define NUM(f, saved) {#f, &GameSettings.f, sizeof GameSettings.f, kNumbers}
#define TEXT(f, saved) {#f, GameSettings.f, sizeof GameSettings.f, kText}

// Every value in the order the key is read; the second argument says
// whether SaveSettings writes it back (kSaveOrder holds the writing order).
const SettingValue kSettings[] = {
    NUM(InstallType, false),
    NUM(AutoSkip, true),
    NUM(DisplayMode, true),
    NUM(WndPos, true),
    NUM(Volume, true),
    NUM(Mute, true),
    NUM(MsgPos, false),
    NUM(MsgSpeed, true),
    NUM(FontEdge, true),
    NUM(EffectSkip, true),
    TEXT(FontName, true),
    TEXT(SpecialFontName, true),
    {"InstallDir", GameSettings.InstallDir, sizeof GameSettings.InstallDir, kPath},
    {"InstallSrc", GameSettings.InstallSrc, sizeof GameSettings.InstallSrc, kPath},
    NUM(AutoMsg, true),
    NUM(SkipType, true),
    NUM(UseFilt, true),
    NUM(RButtonMode, true),
    NUM(DeactivePlay, true),
    NUM(DisableCursor, true),
    NUM(DisableQuick, true),
    {"D3D.Tex16", &GameSettings.D3DTex16, 4, kNumbers},
    {"D3D.DisableTnL", &GameSettings.D3DDisableTnL, 4, kNumbers},
    NUM(DisablePan, true),
    NUM(MsgAlpha, true),
    NUM(LogAlpha, true),
    NUM(SelSkip, true),
    NUM(SelAuto, true),
    NUM(UseDefaultFont, true),
    NUM(VoiceSkip, true),
    NUM(CursorHide, true),
    NUM(CursorTime, true),
    NUM(SkipIcon, true),
    NUM(Dialog, true),
    NUM(SysVoice, true),
    NUM(SimpleWindow, true),
    NUM(TextColor, true),
};

#undef NUM
#undef TEXT

// The order SaveSettings writes in.
const char* const kSaveOrder[] = {
    "AutoSkip",       "DisplayMode", "WndPos",      "Volume",       "Mute",       "MsgSpeed",
    "FontEdge",       "EffectSkip",  "FontName",    "SpecialFontName", "AutoMsg", "SkipType",
    "UseFilt",        "RButtonMode", "DeactivePlay", "DisableCursor", "DisableQuick", "DisablePan",
    "UseDefaultFont", "MsgAlpha",    "LogAlpha",    "SelSkip",      "SelAuto",    "VoiceSkip",
    "CursorHide",     "CursorTime",  "SkipIcon",    "Dialog",       "SysVoice",   "SimpleWindow",
    "TextColor",
};

const SettingValue* FindSetting(const char* name) {
  for (const SettingValue& s : kSettings) {
    if (strcmp(s.name, name) == 0) return &s;
  }
  return nullptr;
}

// Reads one value into its setting as raw bytes. A value longer than the
// setting is not read (the setting keeps what it had): cut short it would be
// another number or another path. A text must hold its NUL within the
// setting. Numbers must fill their whole width and not be text: a hand-typed
// "Volume=dword:5" would otherwise set one channel and zero all the others.
bool ReadSetting(HostKey* key, const SettingValue& s) {
  if (s.kind == kPath) {
    std::string path;
    if (!HostQueryPathValue(key, s.name, &path) || path.size() >= s.width) return false;
    char* text = static_cast<char*>(s.field);
    memset(text, 0, s.width);
    memcpy(text, path.data(), path.size());
    return true;
  }
  u32 type;
  std::vector<u8> data;
  if (!HostQueryValue(key, s.name, &type, &data) || data.size() > s.width) return false;
  if (s.kind == kNumbers && (data.size() != s.width || type == kKeyTypeString)) {
    fprintf(stderr, "keltivane: the setting %s is not a %zu-byte number; it is ignored\n", s.name, s.width);
    return false;
  }
  if (s.kind == kText) {
    const u8* nul = static_cast<const u8*>(memchr(data.data(), 0, data.size()));
    size_t len = nul ? size_t(nul - data.data()) : data.size();
    if (len >= s.width) return false;
    char* text = static_cast<char*>(s.field);
    memset(text, 0, s.width);
    memcpy(text, data.data(), len);  // the text ends at its first NUL
    return true;
  }
  // Numbers are little-endian 32-bit words, as the key stores them.
  u32* words = static_cast<u32*>(s.field);
  memset(words, 0, s.width);
  for (size_t i = 0; i < data.size(); ++i) words[i / 4] |= u32(data[i]) << (8 * (i % 4));
  return true;
}

void WriteSetting(HostKey* key, const SettingValue& s) {
  if (s.kind == kPath) {
    HostSetPathValue(key, s.name, std::string(static_cast<const char*>(s.field), strnlen(static_cast<const char*>(s.field), s.width - 1)));
    return;
  }
  if (s.kind == kText) {
    const char* text = static_cast<const char*>(s.field);
    size_t len = strnlen(text, s.width - 1);
    std::vector<u8> data(text, text + len);
    data.push_back(0);
    HostSetValue(key, s.name, kKeyTypeString, data.data(), data.size());
    return;
  }
  const u32* words = static_cast<const u32*>(s.field);
  std::vector<u8> data(s.width);
  for (size_t i = 0; i < s.width; ++i) data[i] = u8(words[i / 4] >> (8 * (i % 4)));
  HostSetValue(key, s.name, kKeyTypeBinary, data.data(), data.size());
}

// Values outside what the game's tables and formulas cover would stop it from
// working: a text speed past 4 never types, an auto-mode speed past 10 reads
// past its timing table, an opacity outside 1-11 gives no valid alpha, a
// volume past 1000 a gain above full. They take the values the settings
// screen's reset gives; volumes are capped.
void ValidateSettings() {
  if (GameSettings.MsgSpeed > 4) GameSettings.MsgSpeed = 2;
  if (GameSettings.AutoMsg > 10) GameSettings.AutoMsg = 7;
  if (GameSettings.MsgAlpha < 1 || GameSettings.MsgAlpha > 11) GameSettings.MsgAlpha = 9;
  if (GameSettings.LogAlpha < 1 || GameSettings.LogAlpha > 11) GameSettings.LogAlpha = 9;
  for (u32& v : GameSettings.Volume) {
    if (v > 1000) v = 1000;
  }
}

// Centres the window's outer rectangle on the chosen monitor.
void CentreWindowPosition(const DisplaySettings& ds) {
  Rect outer = HostAdjustWindowedRect(Rect{0, 0, i32(ds.Size_Window.Width), i32(ds.Size_Window.Height)});
  i32 ow = outer.right - outer.left;
  i32 oh = outer.bottom - outer.top;
  MonitorList list = {};
  BuildMonitorList(&list);
  Rect mon = {0, 0, 0, 0};
  // A stored monitor index beyond the list falls back to the first monitor.
  if (!GetMonitorRect(ds.Adapter, &list, &mon)) GetMonitorRect(0, &list, &mon);
  FreeMonitorList(&list);
  i32 mw = mon.right - mon.left;
  i32 mh = mon.bottom - mon.top;
  i32 x = mon.left + (mw / 2 - ow / 2);
  i32 y = mon.top + (mh / 2 - oh / 2);
  if (x < mon.left) x = mon.left;
  if (y < mon.top) y = mon.top;
  GameSettings.WndPos[0] = x;
  GameSettings.WndPos[1] = y;
}

}  // namespace

int LoadSettings() {
  HostKey* key = HostOpenKey(BuildSettingsKeyPath(UserSettingsSubPath()), false);
  if (!key) return 0;
  bool haveWndPos = false;
  for (const SettingValue& s : kSettings) {
    bool read = ReadSetting(key, s);
    if (s.field == GameSettings.WndPos) haveWndPos = read;
  }
  DisplaySettings ds = {};
  LoadDisplaySettings(&ds);
  if (!haveWndPos) CentreWindowPosition(ds);
  HostCloseKey(key);
  ValidateSettings();
  JoyPadSetting = ds.JoyPad;
  MsgPosDefault[0] = GameSettings.MsgPos[0];
  MsgPosDefault[1] = GameSettings.MsgPos[1];
  return 1;
}

std::string SettingsKeyFilePath() { return HostKeyFilePath(BuildSettingsKeyPath(UserSettingsSubPath())); }

int SaveSettings() {
  HostKey* key = HostOpenKey(BuildSettingsKeyPath(UserSettingsSubPath()), false);
  if (!key) return 0;
  for (const char* name : kSaveOrder) WriteSetting(key, *FindSetting(name));
  return HostCloseKey(key) ? 1 : 0;
}

bool EffectsSkipped() { return GameSettings.EffectSkip && !ScriptInputLocked(); }

u32 GetMessageSpeed() { return ScriptInputLocked() ? 2 : GameSettings.MsgSpeed; }

void GetMessageWindowPos(Point* out) {
  // Held inside the picture on both sides: a negative position would read
  // outside the screen image.
  out->x = 0;
  out->y = GameSettings.MsgPos[1] > 496 ? 496 : GameSettings.MsgPos[1] < 0 ? 0 : GameSettings.MsgPos[1];
}

void SetFontName(const char* name) { SjisCopyBounded(GameSettings.FontName, sizeof GameSettings.FontName, name); }
