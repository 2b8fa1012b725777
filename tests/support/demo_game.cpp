/*
 * Brings the game up over the sample story in the order window, display, settings, InitGame, and
 * StopDemoGame takes it down in reverse. GameSettings, the current folder and QuitRequested belong
 * to the whole process, so they are set again here.
 */
#include "support/demo_game.h"

#include <cstdio>

#include "platform/files/arc_archive.h"
#include "platform/graphics/display_device.h"
#include "screens/game_startup.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "support/display_fixture.h"

HostWindow* StartDemoGame() {
  HostWindow* window = CreateTestWindow(1280, 720);
  if (!window) return nullptr;
  // Only the window exists at this point, so it alone is destroyed; a later failure goes through
  // StopDemoGame.
  if (InitDisplayWindowed(window, 0) != 1) {
    DestroyTestWindow(window);
    return nullptr;
  }
  GameSettings.InstallType = 2;
  snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", KELT_DEMO_DIR);
  snprintf(GameSettings.InstallSrc, sizeof GameSettings.InstallSrc, "%s", KELT_DEMO_DIR);
  GameSettings.EffectSkip = 0;
  if (InitGame(nullptr, "START", 0) != 1) {
    StopDemoGame(window);
    return nullptr;
  }
  QuitRequested = 0;
  return window;
}

void StopDemoGame(HostWindow* window) {
  ShutdownGame();
  SetCurrentFolder(nullptr);
  ReleaseDisplay();
  DestroyTestWindow(window);
  QuitRequested = 0;
}

void HideDemoPictures(const char* emptyFolder) {
  // Changed together with InstallDir, so neither of them leads to the pictures.
  SetCurrentFolder(emptyFolder);
  GameSettings.InstallDir[0] = 0;
}

void ShowDemoPictures() {
  SetCurrentFolder(KELT_DEMO_DIR);
  snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", KELT_DEMO_DIR);
}
