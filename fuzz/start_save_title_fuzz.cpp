// Save paths of any bytes, as the command line hands them to the start-up: a
// title is accepted only with a slot number of its kind.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screens/startup_save_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size);
  StartSaveSlot slot{-1, 9};
  if (ParseStartSaveTitle(path.c_str(), &slot)) {
    bool user = slot.isAuto == 0 && ((slot.slot >= 1 && slot.slot <= 90) || (slot.slot >= 101 && slot.slot <= 105));
    bool autoSave = slot.isAuto == 1 && slot.slot >= 1 && slot.slot <= 5;
    if (!user && !autoSave) abort();
  }
  return 0;
}
