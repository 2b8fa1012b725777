// Keyboard, mouse and game controller as the game's poller expects them:
// a 256-byte key array indexed by the game's key codes (the PC set-1 scan
// codes, extended keys with bit 7 set), a mouse with absolute axes and eight
// buttons, and the first game controller as an extended joystick state.
//
// Every press is latched: a key or button that went down at any moment since
// the previous read shows as down in the next read, even when it went up
// again in between. The read functions are safe to call from the poller's
// thread; the latches are filled on the thread that pumps the window events.
//
// Test aid: synthetic devices replace the real ones (HostInputUseSynthetic);
// injected states go through the same latches as real events.
#pragma once
#include "platform/host/kelt_types.h"

// Mouse in absolute axes (20 bytes): x, y are the running sums of the
// movement, z of the wheel (120 a notch, positive away from the player);
// buttons[i] bit 7 = down. Button 0 left, 1 right, 2 middle, 3-4 side buttons.
struct HostMouseState {
  i32 x;
  i32 y;
  i32 z;
  u8 buttons[8];
};
static_assert(sizeof(HostMouseState) == 20);

constexpr u32 kPovCentred = 0xFFFFFFFFu;

// Extended joystick state (272 bytes). Axes run -1000..1000 with a 60 % dead
// zone around the centre; pov[0] is the hat in hundredths of a degree
// clockwise from up, kPovCentred when released; buttons[i] bit 7 = down.
struct HostJoystickState {
  i32 x, y, z;     // left stick x, y; z = left trigger minus right trigger
  i32 rx, ry, rz;  // right stick x, y; rz unused
  i32 slider[2];
  u32 pov[4];
  u8 buttons[128];
  u8 unused[96];   // velocity, acceleration and force axes: never reported
};
static_assert(sizeof(HostJoystickState) == 272);

// Opens keyboard and mouse and starts watching events. 1 on success.
int HostInputOpen();
// Called by the poller before each round of reads: while an input script
// runs, its events that are due at nowMs are fed into the latches in place of
// real input.
void HostInputPollScript(u32 nowMs);
// Closes everything the input side opened (controller included).
void HostInputClose();
// Whether the system swaps the primary and secondary mouse buttons. On Linux
// the swap is applied by the display server before events reach us, so the
// buttons we see are already the logical ones: 0 unless a test sets it.
int HostMouseButtonsSwapped();

// A raw stick reading (-32768..32767) in the -1000..1000 range: within 60 %
// of the centre it reads 0, beyond that the rest spreads over the range.
i32 HostAxisToRange(int raw);

// Opens the first attached controller; with needForceFeedback only one that
// supports a constant force. 1 when one is open.
int HostControllerOpen(int needForceFeedback);
int HostControllerPresent();
// Force-feedback axes of the open controller (0 without force feedback).
int HostControllerForceAxes();
// Creates (never plays) a constant force of magnitude 0 on the given axes,
// infinite duration. 1 on success.
int HostControllerCreateIdleForce(int axes);
void HostControllerClose();

// Each read returns 1 and fills the state, or 0 when the device is lost
// (then HostInputReacquire may bring it back).
enum HostInputDevice { kHostKeyboard, kHostMouse, kHostController };
int HostReadKeyboard(u8 keys[256]);
int HostReadMouse(HostMouseState* out);
int HostReadController(HostJoystickState* out);
int HostInputReacquire(HostInputDevice device);
// Called whenever what the reads above return may have changed (a key, a
// button, the mouse or wheel moved, the focus went, an input script set or
// started), on the thread that changed it, so that a poller can sleep until
// then. Null: nobody is told.
void HostInputSetChangeHook(void (*hook)());
void HostInputChanged();

// --- Test aid: synthetic devices -------------------------------------------
// Turning it on (or off) resets every synthetic state: nothing held, no
// controller, cursor at (0, 0).
void HostInputUseSynthetic(int on);
int HostInputIsSynthetic();
// These feed the latches exactly as real events do; the input script uses them
// too, with real or synthetic devices.
void HostInputKey(u8 code, int down);
void HostInputMouseButton(int button, int down);
void HostInputMouseMove(i32 dx, i32 dy);
void HostInputWheel(i32 delta);
// Synthetic only: the cursor's client point (HostInputCursorClient); moving
// it moves the mouse axes by the same amount.
void HostInputSetCursor(i32 x, i32 y);
// Synthetic only: the cursor is put at the client point by the program (a
// warp), which moves no axis.
void HostInputWarpCursor(i32 x, i32 y);
// The cursor's client point while synthetic devices are on; false otherwise.
bool HostInputSyntheticCursor(i32* x, i32* y);
void HostInputSetButtonsSwapped(int swapped);
// Synthetic controller: present or not, with or without force feedback, and
// its current state (already in the -1000..1000 range).
void HostInputSetController(int present, int forceFeedback);
void HostInputSetControllerState(const HostJoystickState& state);
// Synthetic only: make reads of a device fail until reacquired (reacquire
// fails too while unavailable is set).
void HostInputSetDeviceLost(HostInputDevice device, int lost, int unavailable);
