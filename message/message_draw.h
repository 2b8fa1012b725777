// Drawing the current message: the ADV window (a 1280x224 band) and the
// novel page (the whole screen), the ruby over the text, and the keyword-link
// rectangles the novel page leaves on screen.
#pragma once
#include <vector>

#include "platform/host/kelt_types.h"

constexpr int kAdvLayerBytes = 1280 * 224;
constexpr int kNovelLayerBytes = 1280 * 720;
// Coverage of the text surfaces (slot 3 and slot 6), one byte a pixel: the
// game start-up's layers, made here when no start-up ran (null when memory ran out).
u8* AdvLayer();
u8* NovelLayer();

struct LinkRect {
  u32 keywordId;
  Rect rect;  // on screen
};
extern std::vector<LinkRect> LinkRectList;
// Empties the list on screen. The screens that show links of their own (the
// dictionary, the backlog screen) take the list over this way; the page's
// links come back when the page is drawn again (RenderMessageText).
void ClearLinkRects();
// Forgets the page's links too: the story's text that made them is gone (a
// new page or window message, a load, the return to the title).
void ClearPageLinkRects();
// Keyword id of the first rectangle holding the point (left/top inside,
// right/bottom outside); -1 when none.
i32 LinkHitTest(i32 x, i32 y);
// The cursor's game point: the hand cursor over a link the player may click.
void OnMouseMoveLinks(i32 x, i32 y);

// Makes the message surfaces (slots 2-7) when they are missing; 1/0.
int CreateMessageSurfaces();
void RenderMessageText(int keepLayer);
struct BacklogEntry;
// The message window (slot 2) drawn whole from a recorded message: its base,
// name and text as the window draws a message (the message behind a choice).
void DrawAdvMessageFromBacklog(const BacklogEntry& entry);
void RedrawNovelPage();
i32 GetNextTextLineY();
// Ruby of rubyBytes bytes over a base baseUnits x unitWidth pixels wide at
// (x, y); the ruby's top is y. Returns out with the drawn rectangle (empty when nothing).
Rect* DrawRubyText(int baseUnits, Rect* out, int slot, int colour, int x, int y, int rubyChars, int unitWidth,
                   const char* ruby, u8* layer, int maxX);
// Novel, backlog and glossary text in fixed cells, keyword links underlined.
i32 DrawTextWithLinks(const char* text, const u16* links, int slot, int x, int y, int colour, int cellWidth,
                      int cellHeight, u8* layer, const u8* colours, int rectXOffset, int specialFont);
