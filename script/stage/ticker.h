// The ticker: one line of text that scrolls right to left through a window
// on the screen, fading at the window's edges; looping or passing once.
// The text is rendered once into a strip (slot 2020) with a coverage plane.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/graphics/system_pictures.h"

constexpr u32 kTickerTextBytes = 256;  // 255 bytes and the NUL
constexpr u32 kTickerSaveBytes = 296;
constexpr i32 kTickerMinWidth = 65;    // room for the two 32-pixel edge zones
constexpr u32 kTickerMaxCell = 255;

struct TickerObject {
  u32 status;          // 0: drawable
  i32 speed;           // pixels per frame step, never negative
  u32 slot;
  i32 x, y;            // top-left of the window
  i32 width;           // window width, at least 65
  u32 oneShot;
  u32 renderPending;
  u32 active;
  u32 entering;        // the text has not yet crossed the whole window
  i32 position;        // scroll position in pixels
  char text[kTickerTextBytes];
  u32 stripWidth, stripHeight;
  AlignedBuffer plane;
  u32 requestedWidth;
  u32 charWidth, charHeight;
  u32 colour;          // glyph colour index 0-15
  u32 fontChoice;      // non-zero: the special font face
};
extern TickerObject* Ticker;  // made at game start

void CreateTicker();
void DeleteTicker();
u32 TickerExists();
// The script sets Ticker->x and y first. 1, or 0 when the strip could not be made.
int SetTicker(const char* text, u32 charWidth, u32 charHeight, u32 colour, u32 fontChoice, i32 speed, u32 oneShot,
              i32 windowWidth);
void AdvanceTicker(int steps);
u32 DrawTicker(const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect);
void InvalidateTickerPicture();
void StopTicker();  // its slot released, its plane freed, stopped

void SaveTicker(u8* out);
const char* CheckTickerBlock(const u8* in);
void LoadTicker(const u8* in);
