// Stand-ins for what the frame composer draws and steps but later parts of
// the game build: each does nothing (or answers "not running") until its
// owner's definition replaces it at link time (the libraries link whole).
#include "message/message_window.h"
#include "platform/graphics/chips.h"
#include "platform/graphics/picture_filters.h"
#include "platform/movie/movie_player.h"
#include "screens/screen_drawing.h"
#include "script/stage/plane_anim.h"
#include "script/stage/plane_motion.h"
#include "script/stage/stage_effects.h"

#define KELT_PENDING __attribute__((weak))

// Plane animations and effects A and B.
KELT_PENDING u32 TickPlaneAnimations(int, u32) { return 0; }
KELT_PENDING int GetPlaneAnimFrames(int, u32, PlaneAnimFrameDraw*, int) { return 0; }
KELT_PENDING const char* GetPlaneAnimName(int) { return ""; }
KELT_PENDING u32 TickPlaneMotion() { return 0; }
KELT_PENDING u32 UpdatePlaneTweens() { return 0; }

// View, screen effect, fog, weather, sparkles, effects, ticker, crosshairs,
// screen frame, captions, overlay, depth picture, plane filters.
KELT_PENDING void UpdateViewTweens() {}
KELT_PENDING void DrawStageView(int, u32) {}
KELT_PENDING void UpdateScreenEffect(int) {}
KELT_PENDING u32 IsFogActive() { return 0; }
KELT_PENDING void AdvanceFogEffect(u32) {}
KELT_PENDING void DrawFogEffect(int) {}
KELT_PENDING void InvalidateFogPicture() {}
KELT_PENDING u32 DrawWeather(int) { return 0; }
KELT_PENDING void ScaleWeatherFilterForZoom(const Rect*) {}
KELT_PENDING u32 IsFairyEffectActive() { return 0; }
KELT_PENDING void DrawFairyEffect(u32) {}
KELT_PENDING u32 EffectManagerExists() { return 0; }
KELT_PENDING u32 DrawEffects(const Rect*, const Rect*, const Rect*) { return 0; }
KELT_PENDING u32 TickerExists() { return 0; }
KELT_PENDING void AdvanceTicker(int) {}
KELT_PENDING u32 DrawTicker(const Rect*, const Rect*, const Rect*) { return 0; }
KELT_PENDING void InvalidateTickerPicture() {}
KELT_PENDING u32 DrawCrosshairs(u32) { return 0; }
KELT_PENDING u32 RenderScreenFrame(u32) { return 0; }
KELT_PENDING void DrawCaptions(u32) {}
KELT_PENDING void InvalidateCaptionPictures() {}
KELT_PENDING u32 IsOverlayPictureOn() { return 0; }
KELT_PENDING void DrawOverlayPicture(u32) {}
KELT_PENDING void DrawDepthPicture(int, int) {}
KELT_PENDING int ApplyPlaneFilter(int, u32, u32, int) { return 0; }

KELT_PENDING void DrawChoiceWindow(int, u32, u32) {}

// System screens.
KELT_PENDING u32 ConfigRedraw = 0;
KELT_PENDING u32 DrawConfig(int, u32) { return 0; }
KELT_PENDING void DrawSaveLoadPage() {}
KELT_PENDING void DrawShortcutMenu() {}
KELT_PENDING void DrawKeywordDictionary() {}
KELT_PENDING void DrawKeywordWindow() {}
KELT_PENDING void DrawBacklogScreen() {}
KELT_PENDING void DrawSystemMenu(int) {}
KELT_PENDING void DrawYesNo(int) {}
KELT_PENDING u32 IsYesNoFading() { return 0; }
KELT_PENDING void ResumeGameClock(int) {}
KELT_PENDING void LoadMenuFrames(const char*, int, int) {}

// Chips, picture filters, the movie frame.
KELT_PENDING u32 IsChipTransitionRunning() { return 0; }
KELT_PENDING void UpdateChipEffects(u32) {}
KELT_PENDING u32 InvertRect(int, Rect*) { return 0; }
KELT_PENDING u32 ColorFilterRect(int, Rect*, int) { return 0; }
KELT_PENDING u32 DrawTranslucentBox(const Rect*, u32, int, u32, u32, u32) { return 1; }
KELT_PENDING u32 BlurSlot(int, u8*, int) { return 0; }
KELT_PENDING u32 UpdateMovieFrame(int, const Rect*, u32) { return 0; }
