// The program's string table (error texts and the two default font faces,
// ids 1 to 17) and the one function that shows a message box.
#pragma once
#include "platform/host/host_message_box.h"
#include "platform/host/kelt_types.h"
#include "platform/host/host_message_box.h"

constexpr int kStringBufferBytes = 8192;

// Lifetime: filled on the first GetResString call, kept for the run.
// StringTableCache[i] holds string id i + 1 in Shift-JIS.
extern char StringTableCache[17][kStringBufferBytes];

// The Shift-JIS text of string id (1-17). An id outside the table gives an
// empty string.
char* GetResString(int id);

// Formats the text printf-style into a 256-byte buffer, appends "\r\n" and
// shows it in a message box with the caption and box type (kBoxIconStop ...).
// A longer text is cut at a character boundary so that text, line break and
// NUL fit. Returns the box's answer.
int ShowMessage(HostWindow* owner, u32 type, const char* caption, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The text ShowMessage would show, for callers and tests that need it.
void FormatMessageText(char* out256, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Box types of the script's own messages.
constexpr u32 kMessageBoxPlain = kBoxOk;
constexpr u32 kMessageBoxError = kBoxIconStop;
