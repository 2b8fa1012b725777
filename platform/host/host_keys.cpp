/*
 * Turns key names and SDL scancodes into the host's one-byte key codes. The two lookups are
 * independent and keep no state, but both index the same letter table, so a wrong entry there
 * breaks a letter for both. Either gives 0 when nothing matches, a value no entry of HostKeyCode
 * uses.
 */
#include "platform/host/host_keys.h"

#include <strings.h>

#include "platform/host/host_sdl_internal.h"

namespace {
// Several names may share a key: "Esc" and "Escape" give one code, and plain "Ctrl", "Shift" and
// "Alt" mean the left-hand key.
struct NamedKey {
  const char* name;
  u8 key;
};

// Letters and digits are handled apart; these are the other keys.
const NamedKey kNamedKeys[] = {
    {"Escape", kKeyEscape}, {"Esc", kKeyEscape}, {"Tab", kKeyTab}, {"Return", kKeyReturn},
    {"Enter", kKeyReturn}, {"Space", kKeySpace}, {"Backspace", 0x0E}, {"LCtrl", kKeyLeftCtrl},
    {"Ctrl", kKeyLeftCtrl}, {"RCtrl", kKeyRightCtrl}, {"LShift", kKeyLeftShift}, {"Shift", kKeyLeftShift},
    {"RShift", kKeyRightShift}, {"LAlt", kKeyLeftAlt}, {"Alt", kKeyLeftAlt}, {"RAlt", kKeyRightAlt},
    {"F1", kKeyF1}, {"F2", kKeyF2}, {"F3", kKeyF3}, {"F4", kKeyF4}, {"F5", kKeyF5}, {"F6", kKeyF6},
    {"F7", kKeyF7}, {"F8", kKeyF8}, {"F9", kKeyF9}, {"F10", kKeyF10}, {"F11", kKeyF11}, {"F12", kKeyF12},
    {"Numpad0", kKeyNumpad0}, {"Numpad1", kKeyNumpad1}, {"NumpadEnter", kKeyNumpadEnter},
    {"Home", kKeyHome}, {"End", kKeyEnd}, {"PageUp", kKeyPageUp}, {"PageDown", kKeyPageDown},
    {"Up", kKeyUp}, {"Down", kKeyDown}, {"Left", kKeyLeft}, {"Right", kKeyRight},
    {"Insert", 0xD2}, {"Delete", 0xD3},
};

// Scan codes of the letters A-Z and the digits 1-9, 0.
const u8 kLetterKeys[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                            0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
}  // namespace

u8 HostKeyFromName(const char* name) {
  if (!name || !name[0]) return 0;
  // One-character names are settled here; one that is neither letter nor digit falls through to
  // the table, which has no name that short, and so gives 0.
  if (!name[1]) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return kLetterKeys[c - 'A'];
    // The codes run on from 1 to 9, so '5' gives 0x02 + 4 = 0x06. '0' needs its own line: this sum
    // would make it 0x01, which is Escape.
    if (c >= '1' && c <= '9') return u8(kKey1 + (c - '1'));
    if (c == '0') return kKey0;
  }
  for (const NamedKey& k : kNamedKeys)
    if (!strcasecmp(k.name, name)) return k.key;
  return 0;
}

unsigned char HostKeyFromSdlScancode(SDL_Scancode sc) {
  // SDL numbers the letters alphabetically, as the table is ordered, while the codes follow
  // keyboard rows: C is index 2, giving 0x2E.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return kLetterKeys[sc - SDL_SCANCODE_A];
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return u8(kKey1 + (sc - SDL_SCANCODE_1));
  // Stops at F10 (0x3B + 9 = 0x44), because F11 jumps to 0x57 where the sum would give 0x45.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return u8(kKeyF1 + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0: return kKey0;
    case SDL_SCANCODE_ESCAPE: return kKeyEscape;
    case SDL_SCANCODE_TAB: return kKeyTab;
    case SDL_SCANCODE_RETURN: return kKeyReturn;
    case SDL_SCANCODE_SPACE: return kKeySpace;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_LCTRL: return kKeyLeftCtrl;
    case SDL_SCANCODE_RCTRL: return kKeyRightCtrl;
    case SDL_SCANCODE_LSHIFT: return kKeyLeftShift;
    case SDL_SCANCODE_RSHIFT: return kKeyRightShift;
    case SDL_SCANCODE_LALT: return kKeyLeftAlt;
    case SDL_SCANCODE_RALT: return kKeyRightAlt;
    case SDL_SCANCODE_F11: return kKeyF11;
    case SDL_SCANCODE_F12: return kKeyF12;
    case SDL_SCANCODE_KP_0: return kKeyNumpad0;
    case SDL_SCANCODE_KP_1: return kKeyNumpad1;
    case SDL_SCANCODE_KP_ENTER: return kKeyNumpadEnter;
    case SDL_SCANCODE_HOME: return kKeyHome;
    case SDL_SCANCODE_END: return kKeyEnd;
    case SDL_SCANCODE_PAGEUP: return kKeyPageUp;
    case SDL_SCANCODE_PAGEDOWN: return kKeyPageDown;
    case SDL_SCANCODE_UP: return kKeyUp;
    case SDL_SCANCODE_DOWN: return kKeyDown;
    case SDL_SCANCODE_LEFT: return kKeyLeft;
    case SDL_SCANCODE_RIGHT: return kKeyRight;
    // Insert, Delete and Backspace have no HostKeyCode name, so these numbers must match those in
    // kNamedKeys.
    case SDL_SCANCODE_INSERT: return 0xD2;
    case SDL_SCANCODE_DELETE: return 0xD3;
    default: return 0;
  }
}
