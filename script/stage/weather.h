// Weather over the stage: rain, snow, sun, light and petals.
#pragma once
#include "platform/host/kelt_types.h"

u32 DrawWeather(int steps);  // rectangle bits of the windows it drew over
void ScaleWeatherFilterForZoom(const Rect* zoomSource);  // nothing when no filter is loaded
u32 IsWeatherOn();
void TurnWeatherOff();
// Moves the three spawn times of running weather by shiftMs (a pause).
void ShiftWeatherClocks(u32 shiftMs);
void ReleaseWeather();  // the ".fil" buffers freed and the record cleared
