#include "script/stage/weather.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 DrawWeather(int steps) { return 0; }
KELT_STANDIN void ScaleWeatherFilterForZoom(const Rect* zoomSource) {}
