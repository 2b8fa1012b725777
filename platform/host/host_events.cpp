#include "platform/host/host_events.h"

#include <signal.h>

#include <atomic>
#include <deque>

#include "platform/host/host_clock.h"
#include "platform/host/host_input_script.h"
#include "platform/host/host_instance.h"
#include "platform/host/host_keys.h"
#include "platform/host/host_sdl_internal.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_window.h"

namespace {
std::deque<WindowMessage> g_queue;
HostWindowProc g_proc = nullptr;
bool g_quitPosted = false;
i32 g_quitCode = 0;
std::atomic<int> g_interrupts{0};   // SIGINT received
std::atomic<int> g_terminates{0};   // SIGTERM received
int g_interruptsServed = 0;
int g_terminatesServed = 0;

// SIGHUP (the terminal closed) and SIGQUIT end the game as SIGTERM does:
// through its own shut-down, which saves the play so far.
void OnSignal(int sig) { (sig == SIGINT ? g_interrupts : g_terminates).fetch_add(1); }

u64 ActivateParam(u32 state, bool minimised) { return u64(state) | (minimised ? (u64(1) << 16) : 0); }

i64 ModifierBits(Uint16 mod) {
  i64 bits = 0;
  if (mod & KMOD_SHIFT) bits |= kKeyModShift;
  if (mod & KMOD_CTRL) bits |= kKeyModCtrl;
  if (mod & KMOD_ALT) bits |= kKeyModAlt;
  return bits;
}

// The sound output learns of the focus at once, as the window does: rings
// without global focus fall silent while another program has it.
void PostFocus(HostWindow* w, bool gained) {
  HostSoundSetFocus(gained);
  if (gained) {
    HostPostMessage(w, kWmActivateApp, 1, 0);
    HostPostMessage(w, kWmActivate, ActivateParam(1, false), 0);
  } else {
    HostPostMessage(w, kWmActivate, ActivateParam(0, HostIsWindowMinimised(w)), 0);
    HostPostMessage(w, kWmActivateApp, 0, 0);
  }
}

void TranslateSdlEvent(const SDL_Event& e) {
  HostWindow* w = HostCurrentWindow();
  if (!w) return;
  if (e.type == SDL_WINDOWEVENT) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_CLOSE: HostPostMessage(w, kWmClose, 0, 0); break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: PostFocus(w, true); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: PostFocus(w, false); break;
      case SDL_WINDOWEVENT_MINIMIZED:
        HostSoundSetFocus(false);
        HostPostMessage(w, kWmActivate, ActivateParam(0, true), 0);
        break;
      case SDL_WINDOWEVENT_RESTORED:
        HostSoundSetFocus(true);
        HostPostMessage(w, kWmActivate, ActivateParam(1, false), 0);
        break;
      case SDL_WINDOWEVENT_MOVED: HostPostMessage(w, kWmMove, 0, 0); break;
      case SDL_WINDOWEVENT_EXPOSED: HostPostMessage(w, kWmPaint, 0, 0); break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        HostPostMessage(w, kWmDisplayChange, u64(HostDesktopBitsPerPixel()), 0);
        break;
      default: break;
    }
  } else if (e.type == SDL_DISPLAYEVENT) {
    HostPostMessage(w, kWmDisplayChange, u64(HostDesktopBitsPerPixel()), 0);
  } else if (e.type == SDL_MOUSEMOTION) {
    // The window chooses its cursor whenever the pointer moves over it; one
    // request a batch is enough.
    if (g_queue.empty() || g_queue.back().message != kWmSetCursor) HostPostMessage(w, kWmSetCursor, 0, 0);
  } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    u8 key = HostKeyFromSdlScancode(e.key.keysym.scancode);
    if (key) HostPostMessage(w, kWmKeyDown, key, ModifierBits(e.key.keysym.mod));
  }
}

void Gather() {
  HostWindow* w = HostCurrentWindow();
  // An interrupt is the player's close (the game may ask first; a second one
  // does not wait for the answer); a termination is the system's and does not ask.
  for (int n = g_interrupts.load(); g_interruptsServed < n;) {
    ++g_interruptsServed;
    if (w) HostPostMessage(w, kWmClose, 0, g_interruptsServed > 1 ? i64(kCloseForced) : i64(0));
    else HostPostQuitMessage(0);
  }
  for (int n = g_terminates.load(); g_terminatesServed < n;) {
    ++g_terminatesServed;
    if (w) HostPostMessage(w, kWmClose, 0, kCloseForced);
    else HostPostQuitMessage(0);
  }
  HostPollInstanceRequests();
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) TranslateSdlEvent(e);
  }
  HostScriptEvent se;
  while (HostInputScriptNextWindowEvent(HostTimeMs(), &se)) {
    if (!w) continue;
    if (se.kind == kScriptClose) HostPostMessage(w, kWmClose, 0, 0);
    else PostFocus(w, se.kind == kScriptFocusIn);
  }
}
}  // namespace

void HostSetWindowProc(HostWindowProc proc) { g_proc = proc; }

i64 HostDefWindowProc(HostWindow* window, u32 message, u64 wParam, i64 lParam) {
  if (message == kWmSysCommand && wParam == kScClose) HostPostMessage(window, kWmClose, 0, 0);
  return 0;
}

void HostPostMessage(HostWindow* window, u32 message, u64 wParam, i64 lParam) {
  g_queue.push_back(WindowMessage{window, message, wParam, lParam});
}

void HostPostQuitMessage(i32 exitCode) {
  g_quitPosted = true;
  g_quitCode = exitCode;
}

i64 HostSendMessage(HostWindow* window, u32 message, u64 wParam, i64 lParam) {
  return g_proc ? g_proc(window, message, wParam, lParam) : HostDefWindowProc(window, message, wParam, lParam);
}

bool HostPeekMessage(WindowMessage* out, bool remove) {
  Gather();
  if (!g_queue.empty()) {
    if (remove) {
      *out = g_queue.front();
      g_queue.pop_front();
    } else if (out) {
      *out = g_queue.front();
    }
    return true;
  }
  if (g_quitPosted) {
    if (out) *out = WindowMessage{nullptr, kWmQuit, u64(u32(g_quitCode)), 0};
    if (remove) g_quitPosted = false;
    return true;
  }
  return false;
}

void HostDispatchMessage(const WindowMessage* msg) {
  if (!msg || msg->message == kWmQuit) return;
  // Messages for a window that is gone are dropped, as the system does.
  if (msg->window && msg->window != HostCurrentWindow()) return;
  HostSendMessage(msg->window, msg->message, msg->wParam, msg->lParam);
}

void HostResetMessages() {
  g_queue.clear();
  g_quitPosted = false;
  g_quitCode = 0;
}

bool HostPushFocusChange(bool gained) {
  SDL_Window* window = HostSdlWindow(HostCurrentWindow());
  if (!window) return false;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = SDL_GetWindowID(window);
  return SDL_PushEvent(&e) == 1;
}

int HostStopSignalCount() { return g_interrupts.load() + g_terminates.load(); }

void HostInstallSignalHandlers() {
  // SDL would put its own handlers over ours whenever something starts its
  // video (the monitor list does, before the window exists).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
  // A file-size limit makes the write fail (and the old file stay) rather
  // than kill the game mid-write.
  signal(SIGXFSZ, SIG_IGN);
}
