// Key codes the host hands out: the PC keyboard's scan codes (set 1, with
// 0x80 added for the extended keys), the numbering the game's key tables use.
#pragma once
#include "platform/host/kelt_types.h"

enum HostKeyCode : u8 {
  kKeyEscape = 0x01, kKey1 = 0x02, kKey0 = 0x0B,
  kKeyTab = 0x0F, kKeyQ = 0x10, kKeyReturn = 0x1C, kKeyLeftCtrl = 0x1D, kKeyA = 0x1E,
  kKeyLeftShift = 0x2A, kKeyZ = 0x2C, kKeyC = 0x2E, kKeyRightShift = 0x36, kKeyLeftAlt = 0x38,
  kKeySpace = 0x39, kKeyF1 = 0x3B, kKeyF2 = 0x3C, kKeyF3 = 0x3D, kKeyF4 = 0x3E, kKeyF5 = 0x3F,
  kKeyF6 = 0x40, kKeyF7 = 0x41, kKeyF8 = 0x42, kKeyF9 = 0x43, kKeyF10 = 0x44,
  kKeyNumpad1 = 0x4F, kKeyNumpad0 = 0x52, kKeyF11 = 0x57, kKeyF12 = 0x58,
  kKeyNumpadEnter = 0x9C, kKeyRightCtrl = 0x9D, kKeyRightAlt = 0xB8,
  kKeyHome = 0xC7, kKeyUp = 0xC8, kKeyPageUp = 0xC9, kKeyLeft = 0xCB, kKeyRight = 0xCD,
  kKeyEnd = 0xCF, kKeyDown = 0xD0, kKeyPageDown = 0xD1,
};

// The key of a name as the input script writes it ("Return", "Space", "Up",
// "F5", "A"..."Z", "0"..."9", "LCtrl"...); 0 for an unknown name. Case is ignored.
u8 HostKeyFromName(const char* name);
