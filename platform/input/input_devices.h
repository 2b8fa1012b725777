// Keyboard, mouse and controller as the game reads them once per frame.
// A timer thread polls the devices about every 15 ms and ORs what it sees
// into one of two buffers; ReadInput takes the buffer the timer filled since
// the last snapshot, so a key down at any poll counts as held in the frame.
#pragma once
#include "platform/host/kelt_types.h"

struct HostWindow;

// Held, pressed (went down since the last snapshot) and released bits.
struct InputRecord {
  i32 x;
  i32 y;
  u32 held;
  u32 pressed;
  u32 released;
};
static_assert(sizeof(InputRecord) == 20);

struct MouseStateRecord {
  i32 dx;       // movement since the last snapshot
  i32 dy;
  i32 wheel;    // 120 a notch, positive away from the player
  u8 buttons;   // bit 0 left, 1 right, 2-7 further buttons
  u8 zero;
  u16 pressed;
  u16 released;
};
static_assert(sizeof(MouseStateRecord) == 20);

// Bits of KeyboardInput: bit k is the key KeyMapTable[k] (Numpad Enter also sets bit 4).
enum KeyBit : u32 {
  kKeyBitUp = 1u << 0, kKeyBitDown = 1u << 1, kKeyBitLeft = 1u << 2, kKeyBitRight = 1u << 3,
  kKeyBitReturn = 1u << 4, kKeyBitSpace = 1u << 5, kKeyBitLCtrl = 1u << 6, kKeyBitRCtrl = 1u << 7,
  kKeyBitTab = 1u << 8, kKeyBitEsc = 1u << 9, kKeyBitF1 = 1u << 10, kKeyBitF2 = 1u << 11,
  kKeyBitF3 = 1u << 12, kKeyBitF4 = 1u << 13, kKeyBitLAlt = 1u << 14, kKeyBitF6 = 1u << 15,
  kKeyBitF7 = 1u << 16, kKeyBitF8 = 1u << 17, kKeyBitF9 = 1u << 18, kKeyBitF10 = 1u << 19,
  kKeyBitF11 = 1u << 20, kKeyBitF12 = 1u << 21, kKeyBitNum0 = 1u << 22, kKeyBitNum1 = 1u << 23,
  kKeyBitHome = 1u << 24, kKeyBitEnd = 1u << 25, kKeyBitPageUp = 1u << 26, kKeyBitPageDown = 1u << 27,
};
constexpr int kKeyMapSize = 28;
extern const u8 KeyMapTable[kKeyMapSize];  // key codes, bit 0 first
constexpr u8 kNumpadEnterCode = 0x9C;

// Bits of PadInput: 0-3 up, down, left, right; 4-11 buttons 1-8; 12 button 11
// (or Z above 0 with JoyPad 1); 13 button 12 (or Z below 0); 14 button 9; 15 button 10.
inline constexpr u32 PadBit(int n) { return 1u << n; }

// Lifetime: cleared at start-up (MouseState by the shell before the timer
// starts); rewritten by every ReadInput; the main loop turns held bits into
// released ones while the window is inactive.
extern InputRecord KeyboardInput;
extern InputRecord PadInput;
extern MouseStateRecord MouseState;
// Set by the command line's "/w": the wheel is read as never turned.
extern u32 NoMouseWheel;

// Opens the devices. forceFeedback (JoyPad 3) demands a controller with force
// feedback. Non-zero on success (-1: the mouse could not be read yet), 0 on failure.
int InitInput(HostWindow* window, int forceFeedback);
void ShutdownInput();
// Starts the poller thread.
void StartInputTimer();
// One poll (the timer thread's work; tests call it directly). 1 when the
// buffer it filled holds input: a key or button down, movement or the wheel.
int InputTimerProc();
// Takes the snapshot. 1 when taken, 0 before input exists.
int ReadInput(InputRecord* keyboard, InputRecord* pad);
// Empties both buffers (inactive passes).
void ClearInput();
