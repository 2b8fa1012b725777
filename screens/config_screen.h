// The settings screen.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"

extern u32 ConfigRedraw;
void OpenConfig(int page, int fromScript);
void ConfigKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void ConfigMouseMove(i32 x, i32 y);
void ConfigInput(i32 x, i32 y);
void CloseConfig(u32 fadeMs);
int ConfigOnFirstPage();
void OpenSettingsFromGame();  // at page (last page + 1), bar buttons reset
u32 DrawConfig(int rawSteps, u32 fullRedraw);  // non-zero when it drew into the next capture slot
int IsConfigSoundPageOpen();  // open on its sound page
void RequestConfigRedraw();  // the widgets are drawn again
struct HostWindow;
void ResetSettings(HostWindow* window);  // the default settings restored and applied
