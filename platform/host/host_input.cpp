// Keyboard, mouse and cursor on SDL, with the press latches and the
// synthetic devices of the tests.
#include "platform/host/host_input.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/host/host_input_script.h"
#include "platform/host/host_sdl_internal.h"


namespace {

// Lifetime: HostInputOpen to HostInputClose; reset when synthetic devices are
// switched on or off. Guarded by gLock: the event thread writes, the poller reads.
struct LatchedInput {
  // Entries hold 0x80 or 0, so a read can OR this array with the latched one and bit 7 alone means
  // down.
  u8 keysDown[256];     // current key state
  u8 keysLatched[256];  // went down since the last read
  // Reads leave these sums alone; only ResetLatches sets them back to zero.
  i32 mouseX, mouseY, mouseZ;  // running sums of movement and wheel
  u8 buttonsDown[8];
  u8 buttonsLatched[8];
};

std::mutex gLock;
LatchedInput gIn;
bool gOpen = false;
bool gWatching = false;
bool gSynthetic = false;
int gSwapped = 0;
i32 gCursorX = 0, gCursorY = 0;  // synthetic cursor
int gLost[3];         // synthetic: reads fail
int gUnavailable[3];  // synthetic: reacquire fails too
// Atomic because the hook may be stored on one thread while another is about to call it.
std::atomic<void (*)()> gChangeHook{nullptr};

// Takes gLock itself, and std::mutex is not recursive, so call it without holding the lock.
void ResetLatches() {
  std::lock_guard<std::mutex> guard(gLock);
  std::memset(&gIn, 0, sizeof gIn);
}

// SDL numbers the middle button before the right one, while the game wants left, right, middle.
// SDL buttons 6 to 8 become 5 to 7, which fills the eight slots; anything else gives -1 and is
// dropped by the caller.
int MouseButtonIndex(u8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return sdlButton >= 6 && sdlButton <= 8 ? sdlButton - 1 : -1;
  }
}

// Runs on the thread that pumps events, for every event SDL queues.
int EventWatch(void*, SDL_Event* e) {
  // Real events are dropped while synthetic devices are on, so they cannot mix with injected
  // states. SDL ignores the value a watch returns.
  if (gSynthetic) return 1;
  switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat carries no new state, but would set the latch again and wake the hook for
      // nothing.
      if (!e->key.repeat) {
        const u8 code = HostKeyFromSdlScancode(e->key.keysym.scancode);
        // Code 0 means the scancode has no game key.
        if (code) HostInputKey(code, e->type == SDL_KEYDOWN);
      }
      break;
    case SDL_MOUSEMOTION: HostInputMouseMove(e->motion.xrel, e->motion.yrel); break;
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports the opposite sign, so it is negated to keep positive as away from
      // the player.
      const i32 notches = e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
      HostInputWheel(notches * 120);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int b = MouseButtonIndex(e->button.button);
      if (b >= 0) HostInputMouseButton(b, e->type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_WINDOWEVENT:
      // Keys held when the focus goes are released; the latches keep any press.
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        {
          // The inner block releases gLock before HostInputChanged, because a hook that reads a
          // device would otherwise deadlock on it.
          std::lock_guard<std::mutex> guard(gLock);
          std::memset(gIn.keysDown, 0, sizeof gIn.keysDown);
          std::memset(gIn.buttonsDown, 0, sizeof gIn.buttonsDown);
        }
        HostInputChanged();
      }
      break;
    default: break;
  }
  return 1;
}

}  // namespace

int HostInputOpen() {
  // Opening twice succeeds and keeps the current latches.
  if (gOpen) return 1;
  if (!SDL_WasInit(SDL_INIT_EVENTS) && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return 0;
  ResetLatches();
  if (!gWatching) {
    SDL_AddEventWatch(EventWatch, nullptr);
    gWatching = true;
  }
  gOpen = true;
  return 1;
}

// The latches keep their contents here; the next HostInputOpen clears them.
void HostInputClose() {
  HostControllerClose();
  if (gWatching) {
    SDL_DelEventWatch(EventWatch, nullptr);
    gWatching = false;
  }
  gOpen = false;
}

int HostMouseButtonsSwapped() { return gSwapped; }

// A key pressed and released between two reads has down 0 and latch 0x80, so this read gives 0x80
// and the next gives 0. A lost device returns before touching keys or the latches.
int HostReadKeyboard(u8 keys[256]) {
  if (gSynthetic && gLost[kHostKeyboard]) return 0;
  // One lock spans the copy and the clear, so a press arriving in between is not wiped unseen.
  std::lock_guard<std::mutex> guard(gLock);
  for (int i = 0; i < 256; ++i) keys[i] = gIn.keysDown[i] | gIn.keysLatched[i];
  std::memset(gIn.keysLatched, 0, sizeof gIn.keysLatched);
  return 1;
}

// Only the button latches are used up by a read; the axes stay running totals, so movement is the
// difference between two reads.
int HostReadMouse(HostMouseState* out) {
  if (gSynthetic && gLost[kHostMouse]) return 0;
  std::lock_guard<std::mutex> guard(gLock);
  out->x = gIn.mouseX;
  out->y = gIn.mouseY;
  out->z = gIn.mouseZ;
  for (int i = 0; i < 8; ++i) out->buttons[i] = gIn.buttonsDown[i] | gIn.buttonsLatched[i];
  std::memset(gIn.buttonsLatched, 0, sizeof gIn.buttonsLatched);
  return 1;
}

// Real keyboard and mouse always come back, and the controller only if present. A synthetic device
// stays lost while its unavailable flag is set.
int HostInputReacquire(HostInputDevice device) {
  if (!gSynthetic) return device == kHostController ? HostControllerPresent() : 1;
  if (gUnavailable[device]) return 0;
  gLost[device] = 0;
  return 1;
}

// --- latches, shared by real events and the test aid ---

void HostInputKey(u8 code, int down) {
  {
    std::lock_guard<std::mutex> guard(gLock);
    gIn.keysDown[code] = down ? 0x80 : 0;
    // A release leaves the latch set; only a read or a reset clears it.
    if (down) gIn.keysLatched[code] = 0x80;
  }
  HostInputChanged();
}

void HostInputMouseButton(int button, int down) {
  // Guards the eight-entry arrays against indexes from scripts and tests.
  if (button < 0 || button >= 8) return;
  {
    std::lock_guard<std::mutex> guard(gLock);
    gIn.buttonsDown[button] = down ? 0x80 : 0;
    if (down) gIn.buttonsLatched[button] = 0x80;
  }
  HostInputChanged();
}

void HostInputMouseMove(i32 dx, i32 dy) {
  {
    std::lock_guard<std::mutex> guard(gLock);
    gIn.mouseX += dx;
    gIn.mouseY += dy;
  }
  HostInputChanged();
}

void HostInputWheel(i32 delta) {
  {
    std::lock_guard<std::mutex> guard(gLock);
    gIn.mouseZ += delta;
  }
  HostInputChanged();
}

void HostInputSetChangeHook(void (*hook)()) { gChangeHook.store(hook); }

void HostInputChanged() {
  // The pointer is loaded once, so a hook cleared between the test and the call cannot become a
  // null call.
  if (void (*hook)() = gChangeHook.load()) hook();
}

// --- synthetic devices ---

void HostInputUseSynthetic(int on) {
  gSynthetic = on != 0;
  ResetLatches();
  gSwapped = 0;
  gCursorX = gCursorY = 0;
  std::memset(gLost, 0, sizeof gLost);
  std::memset(gUnavailable, 0, sizeof gUnavailable);
  HostInputSetController(0, 0);
}

int HostInputIsSynthetic() { return gSynthetic ? 1 : 0; }

// The axes are sums, so the new point is turned into a step: from (10, 20) to (15, 18) adds +5 and
// -2.
void HostInputSetCursor(i32 x, i32 y) {
  HostInputMouseMove(x - gCursorX, y - gCursorY);
  gCursorX = x;
  gCursorY = y;
}

// The next HostInputSetCursor measures its step from this point.
void HostInputWarpCursor(i32 x, i32 y) {
  gCursorX = x;
  gCursorY = y;
}

bool HostInputSyntheticCursor(i32* x, i32* y) {
  if (!gSynthetic) return false;
  *x = gCursorX;
  *y = gCursorY;
  return true;
}

void HostInputSetButtonsSwapped(int swapped) { gSwapped = swapped ? 1 : 0; }

void HostInputSetDeviceLost(HostInputDevice device, int lost, int unavailable) {
  gLost[device] = lost ? 1 : 0;
  gUnavailable[device] = unavailable ? 1 : 0;
}

// Takes every event already due, in time order. If a press and its release fall into the same
// call, the latch still shows the press to the next read.
void HostInputPollScript(u32 nowMs) {
  static i32 lastX = 0, lastY = 0;  // the scripted pointer, game coordinates
  if (!HostInputScriptActive()) return;
  HostScriptEvent ev;
  while (HostInputScriptNextInput(nowMs, &ev)) {
    switch (ev.kind) {
      case kScriptKeyDown: HostInputKey(ev.key, 1); break;
      case kScriptKeyUp: HostInputKey(ev.key, 0); break;
      case kScriptWheel: HostInputWheel(ev.wheel * 120); break;
      case kScriptMouseMove:
      case kScriptButtonDown:
      case kScriptButtonUp:
        // Any move counts as mouse use; the point itself is read from the script.
        HostInputMouseMove(ev.x - lastX, ev.y - lastY);
        // Remembered so that the next event yields a relative step; a button event at the same
        // point adds 0.
        lastX = ev.x;
        lastY = ev.y;
        if (ev.kind != kScriptMouseMove) HostInputMouseButton(ev.button, ev.kind == kScriptButtonDown);
        break;
      default: break;
    }
  }
}
