/*
 * Defines the callback table, zero at load, and finds its first null entry by pairing each pointer
 * with its name in an array built on every call.
 */
#include "message/message_hooks.h"

MessageHookTable MessageHooks;

const char* FirstUnsetMessageHook() {
  const MessageHookTable& h = MessageHooks;
  const struct {
    const char* name;
    bool set;
  } rows[] = {
      {"BacklogScreenEntry", h.BacklogScreenEntry != nullptr},
      {"BacklogScreenLine", h.BacklogScreenLine != nullptr},
  };
  // Every entry of the table has its row here.
  static_assert(sizeof(MessageHookTable) == sizeof rows / sizeof rows[0] * sizeof(void (*)()));
  for (const auto& row : rows)
    if (!row.set) return row.name;
  return nullptr;
}
