// The message window around the text: its skin, show and hide, opacity, the
// face window, the click-wait icon and the skip and auto icons; and what the
// frame composer draws of the message subsystem each frame.
#pragma once
#include "platform/files/image_loading.h"
#include "platform/files/zel_format.h"
#include "platform/graphics/slot_table.h"
#include "platform/host/kelt_types.h"
#include "platform/graphics/system_pictures.h"  // clkwait and novel slots, masks and text layers

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 224;
constexpr int kSkinMaxFrames = 64;
static_assert(kSkinMaxFrames <= kSlotSkinFrames.count);
constexpr int kClickWaitW = 36;
constexpr int kClickWaitH = 27;

// The loaded skin ("WinBase%d", "Winip%d"). Lifetime: replaced by each load.
struct WindowSkinBlock {
  i32 number;                           // -1 none
  int frameCount;
  ZelFrameRecord frames[kSkinMaxFrames];  // frame i at index i - 1
  MaskBuffer masks[kSkinMaxFrames];
  MaskBuffer hitMask;                   // bar button ids 1-10
};
extern WindowSkinBlock WindowSkin;

// Saved raw in slot saves (the two pointer words are rebuilt by LoadFace).
struct FaceWindowBlock {
  u32 on;
  u32 composed;
  u32 maskPointer;         // always 0: the live mask is FaceMask
  u32 alignedMaskPointer;  // always 0
  char name[16];
};
static_assert(sizeof(FaceWindowBlock) == 32);
extern FaceWindowBlock FaceWindow;
extern MaskBuffer FaceMask;

// 1 when the skin is loaded (or was already).
int TryLoadWindowSkin(int n);
// The same in two halves, for the game's start-up: the begin makes the
// frames' slots and leaves the pictures and masks to the picture-job
// workers (0 at once when the skin cannot be found or a frame cannot be
// read); the end waits for them and finishes the skin (1/0, the end of an
// ended load gives its result again). Nothing may read the skin's slots or
// masks in between.
int BeginWindowSkinLoad(int n);
int EndWindowSkinLoad();
void LoadWindowSkin(int n);
void FreeWindowSkin();
// "clkwait" into slot 2046 and "novel" into slot 2014 with their masks, as the
// game start-up loads them (for tools and tests that start no game); 1/0.
int LoadClickWaitIcon();
int LoadNovelWindowPicture();

void ShowMessageWindow();
void HideMessageWindow(int instant);
// 0-255 from the MsgAlpha setting (1-11).
u32 GetWindowOpacity();
// The window's place: MsgPos held inside the picture on both sides.
void GetMessageWindowPos(i32* x, i32* y);
int DrawMessageWindowTransition(int steps);
void StepWindowFade(int steps);

int LoadFace(const char* name);
void FreeFace();
void ClearFaceWindowShown();
void DrawFaceWindow();
void DrawClickWait();
void UpdateModeIcons(u32 elapsedMs, i32 skipKeyHeld);

// Blends rect of an over slot onto dst (also the base) through a mask plane
// of the over picture scaled by opacity (0-255).
void BlendMasked(int dstSlot, i32 dstX, i32 dstY, int overSlot, const Rect& src, const MaskBuffer& mask,
                 u32 opacity);

void DrawChoiceWindow(int steps, u32 redrawBox, u32 redrawMessage);
void DrawNovelMessage(int steps, int fromBacklog, u32 dtMs);
void DrawMessageWindow(int steps, int fromBacklog, u32 dtMs);
// The message layer is rendered again on the next drawing.
extern u32 MessageRedrawPending;
