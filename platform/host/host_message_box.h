// Modal message boxes. Texts are the game's Shift-JIS.
#pragma once
#include <string>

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

// Writes the caption and text to standard error, then, with a display, shows
// a box with one OK button and waits for it: the toolkit's box, which draws
// Japanese text, else SDL's over owner (may be null). In headless mode
// standard error is all, and the answer is OK. "\r\n" in the text is a line
// break. Returns kBoxAnswerOk.
int HostShowMessageBox(HostWindow* owner, u32 type, const char* caption, const char* text);

// The toolkit's box alone, texts in UTF-8: 1 once answered, 0 when the
// toolkit cannot show a window. Host-internal.
int HostShowToolkitMessageBox(u32 type, const char* caption, const char* text);

// Test aids for the toolkit's box. A script set here runs once the box shows;
// it may read the box's text as shown (UTF-8) and answer the box as the
// player's OK would.
typedef void (*HostMessageBoxScript)();
void HostSetMessageBoxScript(HostMessageBoxScript script);
std::string HostMessageBoxText();
void HostAnswerMessageBox();
