// The per-frame input dispatch: who plays with what, then the four handlers.
#include "platform/input/cursor.h"
#include "screens/backlog_screen.h"
#include "screens/input_routing.h"
#include "script/vm/click_map.h"

namespace {
constexpr u32 kSkipKeys = kKeyBitLCtrl | kKeyBitRCtrl;
constexpr u8 kLeft = 1, kRight = 2, kThird = 4, kFourth = 8;
i32 Abs(i32 v) { return v < 0 ? -v : v; }
}  // namespace

int DispatchInput(InputRecord* keyboard, InputRecord* pad, u32 now, i32* skipKeyHeld) {
  if (keyboard->pressed || pad->pressed) {
    MouseActive = 0;
    CursorState.glideActive = 0;  // the cursor stays where the glide had got to
  }
  if (Abs(MouseState.dx) > 2 || Abs(MouseState.dy) > 2 || Abs(MouseState.wheel) > 2 || MouseState.pressed)
    MouseActive = 1;

  OnKeyInput(now, keyboard, pad);

  *skipKeyHeld = (keyboard->held & kSkipKeys) || (pad->held & PadBit(13)) ? 1 : 0;
  if (!MouseActive) return 0;
  if (CursorState.glideActive) {
    StepCursorGlide(now);
    return 0;
  }
  ReadCursorPosition();
  const i32 x = CursorState.gameX, y = CursorState.gameY;
  if (x < 0 || x > 1279 || y < 0 || y > 719) return 0;

  OnMouseMove(x, y, MouseState.wheel);
  int activity = 0;
  if (MouseState.buttons & kLeft) activity = 1;
  if (MouseState.pressed & kLeft) OnLeftClick(x, y);
  if (MouseState.released & kLeft) EndBacklogScrollDrag();
  if (MouseState.pressed & kRight) {
    OnRightClick();
    activity = 1;
  }
  if (MouseState.pressed & (kThird | kFourth)) activity = 1;
  if (!(MouseState.pressed & (kLeft | kRight | kThird | kFourth))) ClearClickMapChoice();
  return activity;
}
