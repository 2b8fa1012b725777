// Stand-ins for the window side's host functions until it lands (weak: its
// real definitions replace these). Without a window there is no cursor to
// show or move; the key table is complete so that real keyboards work.
#include "platform/host/host_pending_window.h"

// Answers the window, cursor and input-script calls with fixed results, and turns SDL scancodes
// into one-byte key codes. No function keeps state, so calls may come in any order and a cursor
// call leaves nothing to undo. The key translation handles runs of neighbouring scancodes by a
// table or an offset first, then looks up the rest in a switch. Its result 0 can stand for no key
// because no mapped key has that code.
#define KELT_PENDING __attribute__((weak))

KELT_PENDING SDL_Window* HostGetSdlWindow() { return nullptr; }
// The null handle pairs with the empty HostFreeCursor below: nothing is allocated, so nothing has
// to be released.
KELT_PENDING HostCursor* HostLoadSystemCursor(HostCursorKind) { return nullptr; }
KELT_PENDING void HostFreeCursor(HostCursor*) {}
// No display count is kept: hiding twice gives -1 both times, and a single show then gives 0.
KELT_PENDING i32 HostShowCursor(bool show) { return show ? 0 : -1; }
// Both pointers are written without a check, so neither may be null. The position is zeroed
// although the result is false, so a caller that ignores the result still reads defined values.
KELT_PENDING bool HostGetCursorClientPos(i32* x, i32* y) {
  *x = *y = 0;
  return false;
}
KELT_PENDING void HostWarpCursorClient(i32, i32) {}
KELT_PENDING bool HostInputScriptActive() { return false; }
// The event is left unwritten, so its fields mean nothing after this false.
KELT_PENDING bool HostInputScriptNextInput(u32, HostScriptEvent*) { return false; }
KELT_PENDING void HostInputScriptPointer(i32* x, i32* y) { *x = *y = 0; }

// SDL scancodes to the game's key codes (PC set-1 scan codes; keys sent with
// the E0 prefix get bit 7).
KELT_PENDING unsigned char HostKeyFromSdlScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    // Letters in the order of the keyboard rows, as the codes run.
    static const u8 kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // The range test keeps the index within 0 to 25, the bounds of the table.
    return kLetters[s - SDL_SCANCODE_A];
  }
  // SDL numbers the 0 key after 9, as the codes do, so one offset covers the row: 1 gives 0x02 and
  // 0, nine places on, gives 0x0B.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return static_cast<u8>(0x02 + (s - SDL_SCANCODE_1));
  // This run ends at 0x44 for F10; F11 and F12 do not continue it and have their own cases below.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return static_cast<u8>(0x3B + (s - SDL_SCANCODE_F1));
  if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F15) return static_cast<u8>(0x64 + (s - SDL_SCANCODE_F13));
  switch (s) {
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    // Shares its code with the backslash key, so the game cannot tell the two apart.
    case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    // The keypad keys have bit 7 clear and the separate navigation keys have it set: keypad 8 is
    // 0x48, Up is 0xC8.
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_INTERNATIONAL2: return 0x70;  // kana
    case SDL_SCANCODE_INTERNATIONAL1: return 0x73;  // ro
    case SDL_SCANCODE_INTERNATIONAL4: return 0x79;  // convert
    case SDL_SCANCODE_INTERNATIONAL5: return 0x7B;  // no convert
    case SDL_SCANCODE_INTERNATIONAL3: return 0x7D;  // yen
    case SDL_SCANCODE_KP_EQUALS: return 0x8D;
    case SDL_SCANCODE_KP_ENTER: return 0x9C;
    case SDL_SCANCODE_RCTRL: return 0x9D;
    case SDL_SCANCODE_KP_COMMA: return 0xB3;
    case SDL_SCANCODE_KP_DIVIDE: return 0xB5;
    case SDL_SCANCODE_PRINTSCREEN: return 0xB7;
    case SDL_SCANCODE_RALT: return 0xB8;
    // Num Lock's 0x45 with bit 7 set, which keeps the two keys distinct.
    case SDL_SCANCODE_PAUSE: return 0xC5;
    case SDL_SCANCODE_HOME: return 0xC7;
    case SDL_SCANCODE_UP: return 0xC8;
    case SDL_SCANCODE_PAGEUP: return 0xC9;
    case SDL_SCANCODE_LEFT: return 0xCB;
    case SDL_SCANCODE_RIGHT: return 0xCD;
    case SDL_SCANCODE_END: return 0xCF;
    case SDL_SCANCODE_DOWN: return 0xD0;
    case SDL_SCANCODE_PAGEDOWN: return 0xD1;
    case SDL_SCANCODE_INSERT: return 0xD2;
    case SDL_SCANCODE_DELETE: return 0xD3;
    case SDL_SCANCODE_LGUI: return 0xDB;
    case SDL_SCANCODE_RGUI: return 0xDC;
    case SDL_SCANCODE_APPLICATION: return 0xDD;
    default: return 0;  // no code: the key is not seen
  }
}
