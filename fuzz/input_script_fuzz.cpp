// Input scripts of any bytes: parsing either fails with a message or gives
// events in time order with valid kinds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host_input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<HostScriptEvent> events;
  std::string error;
  if (!HostParseInputScript(text, &events, &error)) {
    if (error.empty()) abort();
    return 0;
  }
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind > kScriptClose) abort();
    if (i && events[i].atMs < events[i - 1].atMs) abort();
  }
  return 0;
}
