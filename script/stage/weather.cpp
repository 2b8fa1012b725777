#include "script/stage/weather.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 DrawWeather(int steps) { return 0; }
KELT_STANDIN void ScaleWeatherFilterForZoom(const Rect* zoomSource) {}
KELT_STANDIN u32 IsWeatherOn() { return 0; }
KELT_STANDIN void TurnWeatherOff() {}
KELT_STANDIN void ShiftWeatherClocks(u32 shiftMs) {}
KELT_STANDIN void ReleaseWeather() {}
