#include "screens/config_screen.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 ConfigRedraw = 0;
KELT_STANDIN void OpenConfig(int page, int fromScript) {}
KELT_STANDIN void ConfigKeyInput(const InputRecord* keyboard, const InputRecord* pad) {}
KELT_STANDIN void ConfigMouseMove(i32 x, i32 y) {}
KELT_STANDIN void ConfigInput(i32 x, i32 y) {}
KELT_STANDIN void CloseConfig(u32 fadeMs) {}
KELT_STANDIN int ConfigOnFirstPage() { return 0; }
KELT_STANDIN void OpenSettingsFromGame() {}
KELT_STANDIN u32 DrawConfig(int rawSteps, u32 fullRedraw) { return 0; }
KELT_STANDIN int IsConfigSoundPageOpen() { return 0; }
KELT_STANDIN void RequestConfigRedraw() {}
KELT_STANDIN void ResetSettings(HostWindow* window) {}
