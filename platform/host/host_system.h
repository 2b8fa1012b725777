// Facts about the user and the machine that the game asks the host for: the
// per-user config and data folders, the system language, and whether a real
// display is there to show anything on.
#pragma once
#include <string>

#include "platform/host/kelt_types.h"

// The user's configuration folder: $XDG_CONFIG_HOME when it names an absolute
// folder, else ~/.config. No trailing slash.
std::string HostConfigDir();
// The user's data folder: $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string HostDataDir();

// Primary language id of the system's default locale, in the numbering the
// game's checks use (0x11 Japanese, 0x09 English, ...); 0 when unknown. The
// locale is the first non-empty of LC_ALL, LC_MESSAGES and LANG.
constexpr u16 kLanguageJapanese = 0x11;
u16 HostDefaultLanguageId();

// True when nothing may be shown: KELTIVANE_HEADLESS=1, or no X11 or Wayland
// display to talk to. Message boxes then go to standard error and the start-up
// dialog is accepted unseen.
bool HostIsHeadless();

// True when the processor has AVX2. Safe to call from static initialisers,
// which is where the wide pixel paths make their choice.
bool HostCpuHasAvx2();
