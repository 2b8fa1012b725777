/*
 * Switches the window's text input off and on again through the host, with savedInputContext
 * recording that it is off. That flag makes a second detach do nothing and lets DestroyTextEntry
 * restore input only if it was detached.
 */
#include "shell/text_entry.h"

#include "platform/host/host_events.h"
#include "platform/host/host_window.h"
#include "state/shell_state.h"

TextEntry* TextEntryObject;

TextEntry* InitTextEntry(TextEntry* entry) {
  entry->window = MainWindow;
  entry->savedInputContext = 0;
  return entry;
}

void DetachTextInput(TextEntry* entry) {
  if (!entry || entry->savedInputContext) return;
  HostDisableTextInput();
  entry->savedInputContext = 1;
}

int HandleTextEntryMessage(u32 message, u64 wParam, HostWindow* window, i64 lParam, i64* result) {
  if (message == kWmImeComposition || message == kWmImeNotify) {
    *result = 0;
    return 1;
  }
  return 0;
}

void DestroyTextEntry(TextEntry* entry) {
  if (!entry) return;
  if (entry->savedInputContext) HostEnableTextInput();
  if (TextEntryObject == entry) TextEntryObject = nullptr;
  // The entry must come from new, as it is deleted here.
  delete entry;
}
