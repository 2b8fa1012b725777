#include "script/stage/atmosphere_opcodes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/image_routing.h"
#include "script/stage/fairy_sparkles.h"
#include "script/stage/fog.h"
#include "script/stage/weather.h"
#include "script/vm/script_file.h"
#include "script/vm/script_variables.h"

ScriptFlow OpWeather(const ScriptRecord& rec, const ScriptContext&) {
  StartWeather(rec.value[0], rec.value[1], u32(rec.value[2]));
  return NextRecord(rec);
}

// A filter that cannot be loaded is named in a box and the story goes on
// without it; so is a name too long for the record's field.
ScriptFlow OpWeatherFilter(const ScriptRecord& rec, const ScriptContext&) {
  const char* name = rec.str[0] ? rec.str[0] : "";
  char picture[kWeatherFilterNameBytes + 8];
  const bool fits = strlen(name) < size_t(kWeatherFilterNameBytes);
  if (fits) std::snprintf(picture, sizeof picture, "%s.zel", name);
  if (!fits || !LoadWeatherFilter(name, ResolveImageArchive(picture))) {
    // The box names the file the player would look for.
    std::string file = std::string(name) + ".fil";
    ReportScriptError(2, file.c_str());
  }
  return NextRecord(rec);
}

ScriptFlow OpWeatherFilterFree(const ScriptRecord& rec, const ScriptContext&) {
  FreeWeatherFilter();
  return NextRecord(rec);
}

ScriptFlow OpFogStart(const ScriptRecord& rec, const ScriptContext&) {
  const i32* v = rec.value;
  StartFogEffect(u8(v[0]), u8(v[1]), u8(v[2]), u8(v[3]), u8(v[4]), u16(v[5]), i16(v[6]), u16(v[7]), i16(v[8]),
                 u16(v[9]));
  return NextRecord(rec);
}

ScriptFlow OpFogStop(const ScriptRecord& rec, const ScriptContext&) {
  StopFogEffect();
  return NextRecord(rec);
}

// A flight the effect refuses (a cell outside the picture, too many
// sparkles) leaves the screen as it is.
ScriptFlow OpFairyStart(const ScriptRecord& rec, const ScriptContext&) {
  i32 points[8];
  for (int i = 0; i < 8; ++i) points[i] = GetScriptVarSigned(kVarSparklePointFirst + i);
  StartFairyEffect(rec.value[0], u32(rec.value[1]), u32(rec.value[2]), points,
                   GetScriptVar(kVarSparkleMirror) != 0 ? 1 : 0);
  return NextRecord(rec);
}

ScriptFlow OpFairyClear(const ScriptRecord& rec, const ScriptContext&) {
  ClearFairyEffect();
  return NextRecord(rec);
}
