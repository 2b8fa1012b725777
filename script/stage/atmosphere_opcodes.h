// The script's records for the atmosphere: weather and its filter, fog and
// fairy sparkles.
#pragma once
#include "script/vm/script_interpreter.h"

ScriptFlow OpWeather(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpWeatherFilter(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpWeatherFilterFree(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpFogStart(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpFogStop(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpFairyStart(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpFairyClear(const ScriptRecord& rec, const ScriptContext& ctx);
