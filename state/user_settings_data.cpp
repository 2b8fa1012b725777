/*
 * Defines the settings storage, which starts zeroed as static data.
 */
#include "state/user_settings_data.h"

GameSettingsBlock GameSettings;
u32 JoyPadSetting;
i32 MsgPosDefault[2];
char SaveFolder[kPathBytes];
char SaveExtension[256];
