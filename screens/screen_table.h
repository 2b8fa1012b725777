// The system screens as one table: a row per screen with its open flag, its
// input handlers, its drawing and its backdrop. The input routing hands the
// input to the first open row; the frame composer draws it and composes its
// backdrop again after a display reset. A new screen is one row here and its
// own files.
#pragma once
#include "platform/host/kelt_types.h"
#include "screens/input_routing.h"

struct InputRecord;

// When a handler of a row leaves the input alone.
enum ScreenGate : u8 {
  kGateNone = 0,
  kGateTransition = 1,  // while a screen transition runs
  kGateFade = 2,        // while the screen itself fades in or out
};

struct ScreenRow {
  const char* name;
  InputTarget target;
  u32 (*isOpen)();
  u8 keyGate, mouseGate, clickGate, rightGate;
  void (*keys)(const InputRecord* keyboard, const InputRecord* pad);
  void (*mouse)(i32 x, i32 y, i32 wheel);  // position in game coordinates, wheel > 0 away from the player
  void (*click)(i32 x, i32 y);             // the left button went down
  void (*rightClick)();                    // closes the screen as its own rules say
  // Draws the screen into the next capture slot when MenuRedraw is set;
  // null for screens that draw themselves (settings, system menu).
  void (*draw)();
  // The mask the screen's base is composed over the scene with; null when
  // the screen has no full-screen picture.
  const char* (*backdropMask)();
  // The strength of that base; null: full strength.
  int (*backdropAlpha)();
  // The screen owns the whole frame, even while the return transition is
  // still pending, and is drawn at once after a display reset.
  u32 holdsFrame;
  int (*fading)();  // for kGateFade: the screen's own fade runs; null: it has none
  // A yes/no box closed over the screen leaves the game's clock and the
  // scene behind to the screen, which paused them itself.
  u32 keepsClockUnderBox;
};

// In the order the input handlers test them (the yes/no dialog, which takes
// input before any of them, is not a row).
extern const ScreenRow ScreenTable[];
extern const int ScreenTableRows;

// The first open row, or null when the input goes to the story.
const ScreenRow* FirstOpenScreen();
// Whether an open row keeps the clock under a closing yes/no box.
bool ScreenKeepsClockUnderBox();
// The row that takes a routing target; null for the targets that are no screen.
const ScreenRow* ScreenRowOf(InputTarget target);
// True when a handler of the row with this gate takes input now.
bool ScreenGateOpen(const ScreenRow& row, u8 gate);
