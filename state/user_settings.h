// The player's settings and the installation paths, read once at start-up
// from the settings key and written back when the window closes.
#pragma once
#include <string>

#include "platform/host/kelt_types.h"
#include "state/user_settings_data.h"

// Reads the settings key (which must exist: it is never created here) into
// GameSettings; 0 when it cannot be opened. A missing WndPos centres the
// window on the chosen monitor. Values that would stop the game from working
// (a text speed that never types, ...) are put back into range.
int LoadSettings();
// Writes the player-editable settings back; nothing when the key is gone.
// 0 when the key is gone or its file could not be written.
int SaveSettings();
// The file the settings key is kept in.
std::string SettingsKeyFilePath();

// The player skips effects, unless the script holds the input.
bool EffectsSkipped();
// Text speed in force: 2 while the script has locked the input, else MsgSpeed.
u32 GetMessageSpeed();
// MsgPos held to x 0 and y 0-496, so that the 1280x224 window stays inside
// the picture.
void GetMessageWindowPos(Point* out);
// Copies a face name into FontName, cut at a character boundary to fit.
void SetFontName(const char* name);
// Sets up SaveFolder (the saved-games folder of the user, sub-folders made)
// and SaveExtension. 0 when no save folder could be made (SaveFolder is then
// empty).
int InitSaveFolder();

