#include "shell/hook_check.h"

#include <cstdio>

#include "message/message_hooks.h"
#include "platform/platform_hooks.h"
#include "platform/host/host_message_box.h"
#include "resources/program_texts.h"
#include "script/script_hooks.h"

const char* FirstUnsetHook() {
  const char* (*const tables[])() = {
      FirstUnsetScriptHook,
      FirstUnsetMessageHook,
      FirstUnsetPlatformHook,
  };
  for (const auto firstUnset : tables)
    if (const char* name = firstUnset()) return name;
  return nullptr;
}

int CheckHooksAtStart() {
  const char* name = FirstUnsetHook();
  if (!name) return 1;
  // A build that leaves a hook unset would stop at its first call; it is
  // told by name before anything starts.
  char text[160];
  std::snprintf(text, sizeof text, "The program cannot start: the hook %s is not set.", name);
  HostShowMessageBox(nullptr, kBoxIconStop, kProductFullTitle, text);
  return 0;
}
