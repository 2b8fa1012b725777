// The timer poller and the per-frame snapshot.
#include "platform/input/input_devices.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/host/host_clock.h"
#include "platform/host/host_input.h"
#include "platform/host/host_input_script.h"
#include "state/user_settings.h"

const u8 KeyMapTable[kKeyMapSize] = {
    0xC8, 0xD0, 0xCB, 0xCD, 0x1C, 0x39, 0x1D, 0x9D, 0x0F, 0x01, 0x3B, 0x3C, 0x3D, 0x3E,
    0x38, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58, 0x52, 0x4F, 0xC7, 0xCF, 0xC9, 0xD1};

InputRecord KeyboardInput;
InputRecord PadInput;
MouseStateRecord MouseState;
u32 NoMouseWheel;

namespace {

// Shared with the timer thread; guarded by InputSemaphore. Cleared by
// StartInputTimer and ClearInput; the timer clears a buffer when it switches to it.
struct InputPollBlock {
  u32 consumed;      // the main thread has taken the current buffer
  u32 timerId;       // non-zero while a timer thread exists
  u32 timerRunning;
  i32 xSum[2];       // mouse movement per buffer
  i32 ySum[2];
  i32 wheelSum[2];
  u32 writeIndex;    // the buffer the timer fills
  u8 keys[2][256];   // bit 7 = down at some poll
  HostMouseState mouse[2];
  HostJoystickState joystick[2];
  u32 polls[2];      // polls merged into each buffer
};

InputPollBlock PollBlock;
std::mutex InputSemaphore;

// Device state, main thread only (the timer reads the flags, never writes them).
bool InputExists = false;
bool ControllerExists = false;
bool ForceFeedbackPresent = false;
int ForceFeedbackAxes = 0;
bool XAxisHeldAtStart = false;
bool MouseButtonsExchanged = false;
HostMouseState LastMouse;  // last absolute axes, for the movement

// The timer thread (stands in for the system's periodic timer).
std::thread TimerThread;
std::mutex TimerLock;
std::condition_variable TimerWake;
bool TimerStop = false;
bool TimerPoked = false;  // the host's input changed since the last poll

void ClearBuffer(int i) {
  std::memset(PollBlock.keys[i], 0, sizeof PollBlock.keys[i]);
  PollBlock.xSum[i] = PollBlock.ySum[i] = PollBlock.wheelSum[i] = 0;
  std::memset(&PollBlock.mouse[i], 0, sizeof PollBlock.mouse[i]);
  std::memset(&PollBlock.joystick[i], 0, sizeof PollBlock.joystick[i]);
  PollBlock.polls[i] = 0;
}

// Buttons are ORed like keys. Axes and the hat are not bit sets: ORing their
// bytes would turn a centred hat (all bits set) into a swallowed direction and
// mix two axis readings into a third. An axis keeps its reading furthest from
// the centre, the hat its last direction, so a short push still counts.
void MergeJoystick(HostJoystickState* into, const HostJoystickState& poll, bool first) {
  for (int i = 0; i < 128; ++i) into->buttons[i] |= poll.buttons[i];
  i32* a[] = {&into->x, &into->y, &into->z, &into->rx, &into->ry, &into->rz, &into->slider[0], &into->slider[1]};
  const i32 b[] = {poll.x, poll.y, poll.z, poll.rx, poll.ry, poll.rz, poll.slider[0], poll.slider[1]};
  for (int i = 0; i < 8; ++i) {
    const i64 cur = *a[i], next = b[i];
    if (first || (next < 0 ? -next : next) > (cur < 0 ? -cur : cur)) *a[i] = b[i];
  }
  for (int i = 0; i < 4; ++i)
    if (first || poll.pov[i] != kPovCentred) into->pov[i] = poll.pov[i];
}

bool BufferHoldsInput(int i) {
  for (u8 k : PollBlock.keys[i])
    if (k & 0x80) return true;
  for (u8 b : PollBlock.mouse[i].buttons)
    if (b & 0x80) return true;
  return PollBlock.xSum[i] || PollBlock.ySum[i] || PollBlock.wheelSum[i];
}

void ZeroState(u8 (*keys)[256]) { std::memset(keys, 0, sizeof *keys); }
void ZeroState(HostJoystickState* j) {
  std::memset(j, 0, sizeof *j);
  for (u32& p : j->pov) p = kPovCentred;  // 0 would mean "up"
}

// A lost device is re-acquired once; when that fails too it reads as idle.
template <class State, class Reader>
void ReadDevice(HostInputDevice device, State* out, Reader read) {
  if (read(out)) return;
  if (HostInputReacquire(device) && read(out)) return;
  ZeroState(out);
}

bool PovIs(u32 pov, u32 a, u32 b, u32 c) { return pov == a || pov == b || pov == c; }

u32 PadBits(const HostJoystickState& j) {
  const u32 pov = j.pov[0];
  auto button = [&](int n) { return (j.buttons[n - 1] & 0x80) != 0; };
  u32 bits = 0;
  if (j.y < 0 || PovIs(pov, 0, 4500, 31500)) bits |= PadBit(0);
  if (j.y > 0 || PovIs(pov, 13500, 18000, 22500)) bits |= PadBit(1);
  if (j.x < 0 || PovIs(pov, 27000, 22500, 31500)) bits |= PadBit(2);
  if (j.x > 0 || PovIs(pov, 9000, 4500, 13500)) bits |= PadBit(3);
  for (int n = 1; n <= 8; ++n)
    if (button(n)) bits |= PadBit(3 + n);
  if (button(11) || (JoyPadSetting == 1 && j.z > 0)) bits |= PadBit(12);
  if (button(12) || (JoyPadSetting == 1 && j.z < 0)) bits |= PadBit(13);
  if (button(9)) bits |= PadBit(14);
  if (button(10)) bits |= PadBit(15);
  return bits;
}

void SetBits(InputRecord* r, u32 held) {
  r->pressed = held & ~r->held;
  r->released = r->held & ~held;
  r->held = held;
}

void PokeTimer() {
  {
    std::lock_guard<std::mutex> guard(TimerLock);
    TimerPoked = true;
  }
  TimerWake.notify_all();
}

// Polls every interval while there is something to poll for: a controller
// (read, not told), an input script (due by the clock), or input the last
// poll found, which the next snapshots must see let go. Otherwise nothing can
// change until the host reports a change, and the thread sleeps until then:
// a poll of idle devices would only fill a buffer exactly as idle as the one
// the snapshots read now.
void TimerLoop(u32 intervalMs) {
  std::unique_lock<std::mutex> lock(TimerLock);
  bool holding = true;
  while (!TimerStop) {
    const bool periodic = holding || (ControllerExists && JoyPadSetting != 0) || HostInputScriptActive();
    if (periodic) {
      if (TimerWake.wait_for(lock, std::chrono::milliseconds(intervalMs), [] { return TimerStop; })) break;
    } else {
      TimerWake.wait(lock, [] { return TimerStop || TimerPoked; });
      if (TimerStop) break;
    }
    TimerPoked = false;
    lock.unlock();
    holding = InputTimerProc() != 0;
    lock.lock();
  }
}

void StopTimer() {
  HostInputSetChangeHook(nullptr);
  if (!TimerThread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(TimerLock);
    TimerStop = true;
  }
  TimerWake.notify_all();
  TimerThread.join();
}

}  // namespace

int InitInput(HostWindow*, int forceFeedback) {
  if (!HostInputOpen()) {
    ShutdownInput();
    return 0;
  }
  int result = 1;
  // The mouse counts as acquired when it can be read; an unreadable mouse is
  // no error, the game then runs with zero mouse input.
  HostMouseState probe;
  if (!HostReadMouse(&probe)) {
    result = -1;
    std::memset(&LastMouse, 0, sizeof LastMouse);
  } else {
    LastMouse = probe;
  }
  MouseButtonsExchanged = HostMouseButtonsSwapped() != 0;

  ControllerExists = HostControllerOpen(forceFeedback) != 0;
  if (forceFeedback) {
    if (!ControllerExists) {
      ShutdownInput();
      return 0;
    }
    ForceFeedbackAxes = HostControllerForceAxes();
    if (ForceFeedbackAxes > 2) ForceFeedbackAxes = 2;
    if (!HostControllerCreateIdleForce(ForceFeedbackAxes)) {
      ShutdownInput();
      return 0;
    }
    ForceFeedbackPresent = true;
  }
  XAxisHeldAtStart = false;
  if (ControllerExists) {
    HostJoystickState j;
    ReadDevice(kHostController, &j, HostReadController);
    if (j.x < 0) XAxisHeldAtStart = true;
  }
  std::lock_guard<std::mutex> guard(InputSemaphore);
  InputExists = true;
  return result;
}

void ShutdownInput() {
  // The timer thread takes the semaphore itself, so it is stopped first.
  StopTimer();
  std::lock_guard<std::mutex> guard(InputSemaphore);
  PollBlock.timerId = 0;
  PollBlock.timerRunning = 0;
  HostInputClose();
  ControllerExists = false;
  ForceFeedbackPresent = false;
  ForceFeedbackAxes = 0;
  XAxisHeldAtStart = false;
  InputExists = false;
}

void StartInputTimer() {
  StopTimer();
  {
    std::lock_guard<std::mutex> guard(InputSemaphore);
    std::memset(&PollBlock, 0, sizeof PollBlock);
  }
  TimerStop = false;
  TimerPoked = false;
  // On the fixed-step clock the main loop polls once a pass in the timer's
  // place, so that every pass sees the input of its own moment.
  if (!HostClockFixedStepMs()) {
    HostInputSetChangeHook(PokeTimer);
    TimerThread = std::thread(TimerLoop, 15u);
  }
  std::lock_guard<std::mutex> guard(InputSemaphore);
  PollBlock.timerId = 1;
  PollBlock.timerRunning = 1;
}

int InputTimerProc() {
  std::lock_guard<std::mutex> guard(InputSemaphore);
  if (!InputExists) return 0;
  if (PollBlock.consumed) {
    PollBlock.writeIndex ^= 1;
    PollBlock.consumed = 0;
    ClearBuffer(PollBlock.writeIndex);
  }
  const int w = PollBlock.writeIndex;
  HostInputPollScript(HostTimeMs());

  u8 keys[256];
  ReadDevice(kHostKeyboard, &keys, [](u8(*k)[256]) { return HostReadKeyboard(*k); });

  HostMouseState mouse;
  i32 dx = 0, dy = 0, dz = 0;
  if (HostReadMouse(&mouse) || (HostInputReacquire(kHostMouse) && HostReadMouse(&mouse))) {
    dx = mouse.x - LastMouse.x;
    dy = mouse.y - LastMouse.y;
    dz = mouse.z - LastMouse.z;
    LastMouse = mouse;
  } else {
    std::memset(&mouse, 0, sizeof mouse);
  }

  HostJoystickState joy;
  std::memset(&joy, 0, sizeof joy);
  for (u32& p : joy.pov) p = kPovCentred;
  if (ControllerExists && JoyPadSetting != 0) ReadDevice(kHostController, &joy, HostReadController);

  for (int i = 0; i < 256; ++i) PollBlock.keys[w][i] |= keys[i];
  for (int i = 0; i < 8; ++i) PollBlock.mouse[w].buttons[i] |= mouse.buttons[i];
  MergeJoystick(&PollBlock.joystick[w], joy, PollBlock.polls[w] == 0);
  ++PollBlock.polls[w];
  PollBlock.xSum[w] += dx;
  PollBlock.ySum[w] += dy;
  PollBlock.wheelSum[w] += dz;
  return BufferHoldsInput(w) ? 1 : 0;
}

int ReadInput(InputRecord* keyboard, InputRecord* pad) {
  int r;
  {
    std::lock_guard<std::mutex> guard(InputSemaphore);
    if (!InputExists) return 0;
    r = PollBlock.writeIndex;
    PollBlock.consumed = 1;
  }
  // The timer writes only the other buffer from now until the next snapshot.
  const u8* keys = PollBlock.keys[r];
  u32 held = 0;
  for (int k = 0; k < kKeyMapSize; ++k)
    if (keys[KeyMapTable[k]] & 0x80) held |= 1u << k;
  if (keys[kNumpadEnterCode] & 0x80) held |= kKeyBitReturn;
  SetBits(keyboard, held);

  MouseState.dx = PollBlock.xSum[r];
  MouseState.dy = PollBlock.ySum[r];
  MouseState.wheel = NoMouseWheel ? 0 : PollBlock.wheelSum[r];
  u8 buttons = 0;
  for (int b = 0; b < 8; ++b)
    if (PollBlock.mouse[r].buttons[b] & 0x80) buttons |= static_cast<u8>(1u << b);
  if (MouseButtonsExchanged) buttons = static_cast<u8>((buttons & ~3u) | ((buttons & 1) << 1) | ((buttons >> 1) & 1));
  MouseState.pressed = static_cast<u16>(buttons & ~MouseState.buttons);
  MouseState.released = static_cast<u16>(MouseState.buttons & ~buttons);
  MouseState.buttons = buttons;
  MouseState.zero = 0;

  if (ControllerExists && JoyPadSetting != 0) {
    const HostJoystickState& j = PollBlock.joystick[r];
    pad->x = j.rx;
    pad->y = j.ry;
    u32 bits = PadBits(j);
    if (XAxisHeldAtStart && j.x == 0) XAxisHeldAtStart = false;
    if (XAxisHeldAtStart) bits &= ~(PadBit(2) | PadBit(3));
    SetBits(pad, bits);
  } else {
    std::memset(pad, 0, sizeof *pad);
  }
  return 1;
}

void ClearInput() {
  std::lock_guard<std::mutex> guard(InputSemaphore);
  ClearBuffer(0);
  ClearBuffer(1);
  PollBlock.consumed = 1;
}
