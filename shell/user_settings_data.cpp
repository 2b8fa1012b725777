/*
 * Defines the storage for the settings globals and the save names.
 */
#include "shell/user_settings.h"

GameSettingsBlock GameSettings;
u32 JoyPadSetting;
i32 MsgPosDefault[2];
char SaveFolder[kPathBytes];
char SaveExtension[256];
