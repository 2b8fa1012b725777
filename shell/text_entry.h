// The game window takes no typed text: the input method is switched off for
// it for the whole run, so that composition windows never open over the
// picture. TextEntry keeps that switch and gives it back at close.
#pragma once
#include "platform/host/kelt_types.h"

struct HostWindow;

struct TextEntry {
  HostWindow* window;
  u32 savedInputContext;  // 1 while the window's text input is detached
};

extern TextEntry* TextEntryObject;  // from start-up to the confirmed close

TextEntry* InitTextEntry(TextEntry* entry);
// Detaches the window's text input and keeps it in the object.
void DetachTextInput(TextEntry* entry);
// 1 when the message was taken (composition and notification messages);
// the window procedure then returns *result.
int HandleTextEntryMessage(u32 message, u64 wParam, HostWindow* window, i64 lParam, i64* result);
// Gives the text input back to the window, deletes the object and clears the
// global pointer when it pointed to it.
void DestroyTextEntry(TextEntry* entry);
