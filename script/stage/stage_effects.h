// Screen effect and view steps, the fog, weather, sparkles, effect
// instances, tickers, crosshairs, the screen frame, captions, the overlay
// picture and the depth picture: what the frame composer calls of them.
// Rectangle bits returned by the drawing calls: 1 message window, 2 choice
// window, 4 face window (the window must be drawn again).
#pragma once
#include "platform/host/kelt_types.h"

// View (its record is ViewState).
void UpdateViewTweens();
void DrawStageView(int targetSlot, u32 nowMs);  // the view's part of the composition

// Screen effect.
void UpdateScreenEffect(int steps);

// Fog.
u32 IsFogActive();
void AdvanceFogEffect(u32 dtMs);
void DrawFogEffect(int targetSlot);
void InvalidateFogPicture();

// Weather.
u32 DrawWeather(int steps);
// Scales a loaded weather filter for the zoomed background (nothing when none is loaded).
void ScaleWeatherFilterForZoom(const Rect* zoomSource);

// Fairy sparkles.
u32 IsFairyEffectActive();
void DrawFairyEffect(u32 dtMs);

// Effect instances of the effect manager.
u32 EffectManagerExists();
u32 DrawEffects(const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect);

// Ticker.
u32 TickerExists();
void AdvanceTicker(int steps);
u32 DrawTicker(const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect);
void InvalidateTickerPicture();

// The six crosshairs drawn and their glides advanced; 1 when any drew.
u32 DrawCrosshairs(u32 dtMs);

// Screen frame; 1 when it drew.
u32 RenderScreenFrame(u32 dtMs);

// The chapter-title, clock and two further captions, in that order.
void DrawCaptions(u32 dtMs);
void InvalidateCaptionPictures();

// Overlay picture.
u32 IsOverlayPictureOn();
void DrawOverlayPicture(u32 nowMs);

// Depth picture: drawn over the whole target when its depth is k (-1 behind all sprites).
void DrawDepthPicture(int targetSlot, int k);

// Plane filters (re-applied after a display reset).
int ApplyPlaneFilter(int plane, u32 kind, u32 strength, int reapply);
