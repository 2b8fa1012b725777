// The script's records for what lies over the stage: the screen effect and
// tint, the overlay picture, the face picture, the view, movies, crosshairs,
// captions, effect animations and the ticker. A crosshair outside 0-5, an
// effect instance outside 0-15 or a definition slot outside 0-2 ends the
// script as a corrupt record.
#pragma once
#include "script/vm/script_interpreter.h"

ScriptFlow OpScreenEffect(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpScreenEffectOff(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpTintOn(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpTintOff(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpTintUpdate(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpOverlayLoad(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpOverlayFree(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpOverlaySlide(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpFaceLoad(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpFaceFree(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpViewLoad(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpViewShow(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpViewRect(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpViewMove(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpViewPan(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpMovie(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpMovieStop(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpCrosshairOn(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpCrosshairTarget(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpCrosshairShow(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpCrosshairOff(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpChapterShow(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpClockCaption(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpCaptionTimers(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpEffectLoad(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpEffectFree(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpEffectStart(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpEffectStop(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpTicker(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpTickerStop(const ScriptRecord& rec, const ScriptContext& ctx);

// A movie name the movie record accepts: 1-12 bytes, no folder separators,
// no "..", no drive letter.
bool IsPlainMovieName(const char* name);
