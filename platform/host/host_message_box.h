// Modal message boxes. Texts are the game's Shift-JIS.
#pragma once
#include "platform/host/kelt_types.h"

// The host's window. Under SDL it is the SDL window itself, so a window handle
// of the host can be handed over as it is.
struct HostWindow;

// Box types and answers, numbered as the game's callers pass and test them.
constexpr u32 kBoxOk = 0x00;
constexpr u32 kBoxIconStop = 0x10;
constexpr u32 kBoxIconQuestion = 0x20;
constexpr u32 kBoxIconWarning = 0x30;
constexpr u32 kBoxIconInfo = 0x40;
constexpr int kBoxAnswerOk = 1;

// Shows a box with one OK button over owner (may be null) and waits for it.
// In headless mode, or when no box can be shown, the caption and text go to
// standard error instead and the answer is OK. "\r\n" in the text is a line
// break. Returns kBoxAnswerOk.
int HostShowMessageBox(HostWindow* owner, u32 type, const char* caption, const char* text);
