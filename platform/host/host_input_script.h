// Test aid: an input script, a text file named by KELTIVANE_INPUT_SCRIPT whose
// timed key presses, clicks and window events the host feeds in place of real
// input. The format is in the README ("Input scripts"). Times count from the
// moment the main loop starts (HostInputScriptStart).
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

enum HostScriptEventKind : u32 {
  kScriptKeyDown = 0,   // key
  kScriptKeyUp,         // key
  kScriptMouseMove,     // x, y in game coordinates (1280x720)
  kScriptButtonDown,    // button (0 left, 1 right, 2 middle), x, y
  kScriptButtonUp,      // button, x, y
  kScriptWheel,         // wheel (steps; positive away from the player)
  kScriptClose,         // the window's close button
  kScriptFocusOut,      // the window loses the focus (another program's window is activated)
  kScriptFocusIn,       // the window gets the focus back
};
// The kinds the message pump takes; the rest go to the input layer.
inline bool IsScriptWindowEvent(u32 kind) {
  return kind == kScriptClose || kind == kScriptFocusOut || kind == kScriptFocusIn;
}

struct HostScriptEvent {
  u32 atMs;      // since HostInputScriptStart
  u32 kind;      // HostScriptEventKind
  u8 key;        // HostKeyCode
  u8 button;
  i32 x, y;      // game coordinates
  i32 wheel;
};

// Parses a script text; false with a message naming the line on error.
bool HostParseInputScript(const std::string& text, std::vector<HostScriptEvent>* out, std::string* error);
// Loads the file named by KELTIVANE_INPUT_SCRIPT (nothing when unset).
bool HostInputScriptLoadFromEnv(std::string* error);
// Replaces the loaded script (tests).
void HostInputScriptSet(const std::vector<HostScriptEvent>& events);
bool HostInputScriptActive();
// Starts the script's clock.
void HostInputScriptStart(u32 nowMs);

// Takes the next input event (not a window event) that is due at nowMs; false
// when none is due. The input layer calls this in place of reading devices
// while HostInputScriptActive.
bool HostInputScriptNextInput(u32 nowMs, HostScriptEvent* out);
// The same for window events (the message pump takes these).
bool HostInputScriptNextWindowEvent(u32 nowMs, HostScriptEvent* out);
// The scripted pointer in game coordinates (the last move or click).
void HostInputScriptPointer(i32* gameX, i32* gameY);
