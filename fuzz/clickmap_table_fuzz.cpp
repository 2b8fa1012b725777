// Random ".tbl" contents through the click-map table reader, then every
// focus move over the grid it gives, with the regions' variables set from the
// same bytes: the focus must stay on the 25x16 grid and the hit test of a map
// without a mask must find nothing.
#include <cstdint>
#include <cstring>

#include "script/vm/click_map.h"
#include "script/vm/script_variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClickMapFile file;
  if (!ParseClickMapFile(data, size, &file)) return 0;
  if (!memchr(file.maskName, 0, sizeof file.maskName)) __builtin_trap();
  FreeClickMap();
  ClickMap.loaded = 1;
  memcpy(ClickMap.regionVar, file.regionVar, sizeof ClickMap.regionVar);
  memcpy(ClickMap.grid, file.grid, sizeof ClickMap.grid);
  for (size_t i = kClickMapFileBytes; i < size && i - kClickMapFileBytes < size_t(kScriptVariableCount); ++i)
    ScriptVariables[i - kClickMapFileBytes] = data[i];
  for (size_t i = kClickMapFileBytes; i < size; ++i) {
    ClickMapMoveFocus(1u << (data[i] & 3));
    if (ClickMap.focusRow >= u32(kClickMapRows) || ClickMap.focusColumn >= u32(kClickMapColumns)) __builtin_trap();
    if (ClickMapHitTest(data[i], data[i]) != 0) __builtin_trap();
  }
  FreeClickMap();
  return 0;
}
