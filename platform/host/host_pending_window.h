// Host functions of the window side that the input side uses, declared here
// until the window side lands; host_pending_window.cpp holds stand-ins that
// its real definitions replace at link time.
#pragma once
#include <SDL.h>

#include "platform/host/kelt_types.h"

SDL_Window* HostGetSdlWindow();
unsigned char HostKeyFromSdlScancode(SDL_Scancode sc);

struct HostCursor;
enum HostCursorKind : u32 { kHostCursorArrow = 0, kHostCursorHand = 1 };
HostCursor* HostLoadSystemCursor(HostCursorKind kind);
void HostFreeCursor(HostCursor* c);
i32 HostShowCursor(bool show);
bool HostGetCursorClientPos(i32* x, i32* y);
void HostWarpCursorClient(i32 x, i32 y);

enum HostScriptEventKind : u32 {
  kScriptKeyDown = 0, kScriptKeyUp, kScriptMouseMove, kScriptButtonDown, kScriptButtonUp,
  kScriptWheel, kScriptClose,
};
struct HostScriptEvent {
  u32 atMs;
  u32 kind;
  u8 key;
  u8 button;
  i32 x, y;
  i32 wheel;
};
bool HostInputScriptActive();
bool HostInputScriptNextInput(u32 nowMs, HostScriptEvent* out);
void HostInputScriptPointer(i32* gameX, i32* gameY);
