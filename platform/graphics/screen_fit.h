// Where the 1280x720 game picture lands in the window (or on the full-screen
// display) under the four scaling modes, and the conversion of points between
// window and game coordinates for the mouse.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kGameWidth = 1280;
constexpr int kGameHeight = 720;

enum ScaleMode { kScaleStretch = 0, kScaleKeepAspect = 1, kScaleFillCut = 2, kScaleUnscaled = 3 };

struct ScreenFitVertex {
  float x, y, z, w;  // screen pixels; z and w stay 0
};

struct ScreenFit {
  i32 mode;                       // ScaleMode
  i32 screenWidth, screenHeight;  // the area drawn into: client size, or display size in full screen
  i32 backWidth, backHeight;      // the back buffer's size as the start-up knew it
  ScreenFitVertex quad[4];        // top-left, top-right, bottom-right, bottom-left
  Rect source;                    // the part of the game picture shown; cut only in mode 2
};

// Made by the game start-up and kept for the whole run; null before and after.
extern ScreenFit* ScreenFitObject;

// Makes a fit (mode clamped to 0-3) and computes its quad; the caller owns it.
ScreenFit* CreateScreenFit(int mode, int screenWidth, int screenHeight, int backWidth, int backHeight);
void DestroyScreenFit(ScreenFit* fit);

void UpdateScaleQuad(ScreenFit* fit);
// Steps the mode of ScreenFitObject and recomputes it.
void CycleScaleMode();
// Through ScreenFitObject, in place; unchanged when there is none.
void WindowToGamePoint(int* x, int* y);
void GameToWindowPoint(int* x, int* y);
// The same conversions through a given fit.
void FitWindowToGamePoint(const ScreenFit* fit, int* x, int* y);
void FitGameToWindowPoint(const ScreenFit* fit, int* x, int* y);
