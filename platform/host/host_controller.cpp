// The first game controller on SDL as an extended joystick state, and its
// constant force through SDL's haptic support.
#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/host/host_input.h"

namespace {

// Lifetime: HostControllerOpen to HostControllerClose (main thread); the
// poller only reads through SDL, which locks its joystick list itself.
SDL_Joystick* gJoy = nullptr;
// While this is set, gJoy is the joystick inside the pad and is released by closing the pad; gJoy
// is closed directly only when this is null.
SDL_GameController* gPad = nullptr;  // set when SDL knows the layout
SDL_Haptic* gHaptic = nullptr;
// SDL's effect ids start at 0, so -1 stands for no effect.
int gForceEffect = -1;

// Synthetic controller (tests).
bool gSynthPresent = false;
bool gSynthForce = false;
HostJoystickState gSynthState;

// Gives hundredths of a degree clockwise from up. Opposite directions cancel first: up, down and
// left together leave left, 27000, while up and right give 4500.
u32 PovFromDirections(bool up, bool down, bool left, bool right) {
  if (up && down) up = down = false;
  if (left && right) left = right = false;
  if (up) return right ? 4500 : left ? 31500 : 0;
  if (down) return right ? 13500 : left ? 22500 : 18000;
  if (right) return 9000;
  if (left) return 27000;
  return kPovCentred;
}

u32 PovFromHat(Uint8 hat) {
  return PovFromDirections(hat & SDL_HAT_UP, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT);
}

// Opens the haptic side only to query it and closes it again, so a device can be rejected before
// anything about it is kept.
bool SupportsConstantForce(SDL_Joystick* joy) {
  if (SDL_JoystickIsHaptic(joy) != 1) return false;
  SDL_Haptic* h = SDL_HapticOpenFromJoystick(joy);
  if (!h) return false;
  const bool ok = (SDL_HapticQuery(h) & SDL_HAPTIC_CONSTANT) != 0;
  SDL_HapticClose(h);
  return ok;
}

bool SubsystemsUp() {
  const Uint32 want = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
  // SDL_WasInit returns the subset already running, so comparing with the whole mask also catches
  // the case where just one of the two is up.
  if (SDL_WasInit(want) != want && SDL_InitSubSystem(want) != 0) return false;
  if (!SDL_WasInit(SDL_INIT_HAPTIC)) SDL_InitSubSystem(SDL_INIT_HAPTIC);  // optional
  return true;
}

}  // namespace

// Maps a raw axis to -1000..1000 with a dead zone of 60 percent. Scaling starts at the zone's
// edge, so the value grows from 0 without a jump: 16384 gives 0, 26214 (about 0.8) gives 500 and
// 32767 gives 1000.
i32 HostAxisToRange(int raw) {
  double v = raw / 32767.0;
  if (v > 1.0) v = 1.0;
  // The raw minimum -32768 divides to slightly below -1 and would otherwise pass the end of the
  // range.
  if (v < -1.0) v = -1.0;
  const double a = std::fabs(v);
  if (a <= 0.6) return 0;
  const i32 r = static_cast<i32>(std::lround((a - 0.6) / 0.4 * 1000.0));
  return v < 0 ? -r : r;
}

int HostControllerOpen(int needForceFeedback) {
  // Any earlier device is released first, so opening again cannot leak its handles; a failed open
  // therefore leaves no controller.
  HostControllerClose();
  if (HostInputIsSynthetic()) return gSynthPresent && (!needForceFeedback || gSynthForce) ? 1 : 0;
  if (!SubsystemsUp()) return 0;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    SDL_Joystick* joy = nullptr;
    SDL_GameController* pad = nullptr;
    if (SDL_IsGameController(i)) {
      pad = SDL_GameControllerOpen(i);
      joy = pad ? SDL_GameControllerGetJoystick(pad) : nullptr;
    } else {
      joy = SDL_JoystickOpen(i);
    }
    // A device that will not open is passed over and the search goes on with the next index.
    if (!joy) continue;
    if (needForceFeedback && !SupportsConstantForce(joy)) {
      if (pad) SDL_GameControllerClose(pad);
      else SDL_JoystickClose(joy);
      continue;
    }
    gJoy = joy;
    gPad = pad;
    if (needForceFeedback) {
      gHaptic = SDL_HapticOpenFromJoystick(joy);
      // Failing to open the haptic side here does not fail the call: the controller still works
      // for input, and HostControllerForceAxes then reports 0.
      if (gHaptic) SDL_HapticSetAutocenter(gHaptic, 0);
    }
    return 1;
  }
  return 0;
}

int HostControllerPresent() {
  if (HostInputIsSynthetic()) return gSynthPresent ? 1 : 0;
  return gJoy && SDL_JoystickGetAttached(gJoy) ? 1 : 0;
}

int HostControllerForceAxes() {
  if (HostInputIsSynthetic()) return gSynthForce ? 2 : 0;
  return gHaptic ? SDL_HapticNumAxes(gHaptic) : 0;
}

int HostControllerCreateIdleForce(int axes) {
  if (HostInputIsSynthetic()) return gSynthForce ? 1 : 0;
  if (!gHaptic) return 0;
  SDL_HapticEffect effect;
  std::memset(&effect, 0, sizeof effect);
  effect.type = SDL_HAPTIC_CONSTANT;
  effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
  // The direction is (1, 1) on a device with two or more axes and (1, 0) on one. Level 0 means the
  // effect carries no force, and it is only created here, not started.
  effect.constant.direction.dir[0] = 1;
  effect.constant.direction.dir[1] = axes > 1 ? 1 : 0;
  effect.constant.length = SDL_HAPTIC_INFINITY;
  effect.constant.level = 0;
  SDL_HapticSetGain(gHaptic, 100);
  gForceEffect = SDL_HapticNewEffect(gHaptic, &effect);
  return gForceEffect >= 0 ? 1 : 0;
}

void HostControllerClose() {
  if (gHaptic) {
    // Teardown runs from the inside out: the effect belongs to the haptic device, which was opened
    // from the joystick, so the joystick goes last.
    if (gForceEffect >= 0) SDL_HapticDestroyEffect(gHaptic, gForceEffect);
    SDL_HapticClose(gHaptic);
  }
  gHaptic = nullptr;
  gForceEffect = -1;
  if (gPad) SDL_GameControllerClose(gPad);
  else if (gJoy) SDL_JoystickClose(gJoy);
  gPad = nullptr;
  gJoy = nullptr;
}

int HostReadController(HostJoystickState* out) {
  std::memset(out, 0, sizeof *out);
  // A zeroed hat would read as up, so each one is set to centred, even when no controller is found
  // and 0 is returned.
  for (u32& p : out->pov) p = kPovCentred;
  if (HostInputIsSynthetic()) {
    if (!gSynthPresent) return 0;
    *out = gSynthState;
    return 1;
  }
  if (!gJoy || !SDL_JoystickGetAttached(gJoy)) return 0;
  if (gPad) {
    auto axis = [](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(gPad, a); };
    out->x = HostAxisToRange(axis(SDL_CONTROLLER_AXIS_LEFTX));
    out->y = HostAxisToRange(axis(SDL_CONTROLLER_AXIS_LEFTY));
    // Both triggers share one axis: left pulls it positive, right negative, and equal pulls
    // cancel. Each runs from 0 to 32767, so the difference stays within the range the mapping
    // expects.
    out->z = HostAxisToRange(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) - axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    out->rx = HostAxisToRange(axis(SDL_CONTROLLER_AXIS_RIGHTX));
    out->ry = HostAxisToRange(axis(SDL_CONTROLLER_AXIS_RIGHTY));
    auto button = [](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(gPad, b) != 0; };
    out->pov[0] = PovFromDirections(button(SDL_CONTROLLER_BUTTON_DPAD_UP), button(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                                    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    // Face buttons first, then shoulders, back and start, then the stick
    // presses: the order a pad of this kind has always reported.
    static const SDL_GameControllerButton kOrder[] = {
        SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE,     SDL_CONTROLLER_BUTTON_MISC1};
    // A pressed button is 0x80; entries past this table keep the 0 from the memset.
    for (size_t i = 0; i < sizeof kOrder / sizeof kOrder[0]; ++i) out->buttons[i] = button(kOrder[i]) ? 0x80 : 0;
    return 1;
  }
  const int axes = SDL_JoystickNumAxes(gJoy);
  i32* dest[5] = {&out->x, &out->y, &out->z, &out->rx, &out->ry};
  // Without a known layout the axes are taken in the device's own order, and those it lacks stay
  // 0.
  for (int a = 0; a < 5 && a < axes; ++a) *dest[a] = HostAxisToRange(SDL_JoystickGetAxis(gJoy, a));
  if (SDL_JoystickNumHats(gJoy) > 0) out->pov[0] = PovFromHat(SDL_JoystickGetHat(gJoy, 0));
  const int buttons = SDL_JoystickNumButtons(gJoy);
  for (int b = 0; b < buttons && b < 128; ++b) out->buttons[b] = SDL_JoystickGetButton(gJoy, b) ? 0x80 : 0;
  return 1;
}

// Clears the synthetic state to centred as well, so HostInputSetControllerState must come after
// this call to have effect.
void HostInputSetController(int present, int forceFeedback) {
  gSynthPresent = present != 0;
  gSynthForce = forceFeedback != 0;
  std::memset(&gSynthState, 0, sizeof gSynthState);
  for (u32& p : gSynthState.pov) p = kPovCentred;
}

void HostInputSetControllerState(const HostJoystickState& state) { gSynthState = state; }
