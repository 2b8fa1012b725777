// The settings block itself: the player's settings and the installation
// paths, with the few values kept beside them. The archive reader and the
// installer read it without the code that loads and saves it.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kVolumeEntries = 24;  // 0 music, 1 effects, 2 system, 3 movies, 4 voices, 5-22 characters, 23 others

// Lifetime: filled by LoadSettings at start-up, edited by the settings screen,
// saved by SaveSettings at close. A value missing from the key stays 0.
struct GameSettingsBlock {
  u32 InstallType;     // 0 all from InstallSrc, 1 voices from InstallSrc, 2 all from InstallDir
  u32 AutoSkip;
  u32 DisplayMode;     // 1 while the window is full screen
  i32 WndPos[2];       // window position x, y
  u32 Volume[kVolumeEntries];  // 0-1000
  u32 Mute[kVolumeEntries];
  i32 MsgPos[2];       // message window position x, y
  u32 MsgSpeed;
  u32 FontEdge;
  u32 EffectSkip;
  char FontName[1024];
  char SpecialFontName[1024];
  char InstallDir[kPathBytes];
  char InstallSrc[kPathBytes];
  u32 AutoMsg;
  u32 SkipType;
  u32 UseFilt;
  u32 RButtonMode;
  u32 DeactivePlay;
  u32 DisableCursor;
  u32 DisableQuick;
  u32 D3DTex16;        // stored as "D3D.Tex16"
  u32 D3DDisableTnL;   // stored as "D3D.DisableTnL"
  u32 DisablePan;
  u32 MsgAlpha;
  u32 LogAlpha;
  u32 SelSkip;
  u32 SelAuto;
  u32 UseDefaultFont;  // non-zero: text uses FontName (the name says the opposite)
  u32 VoiceSkip;
  u32 CursorHide;
  u32 CursorTime;      // 0, 1, 2 = 5, 10, 15 s
  u32 SkipIcon;
  u32 Dialog;
  u32 SysVoice;
  u32 SimpleWindow;
  u32 TextColor;
};

extern GameSettingsBlock GameSettings;
extern u32 JoyPadSetting;   // copy of the display settings' JoyPad
extern i32 MsgPosDefault[2];
extern char SaveFolder[kPathBytes];
extern char SaveExtension[256];
