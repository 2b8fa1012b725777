// Every record of the script format by name: the opcode enum and the
// interpreter's handler table both come from this one list. The third column
// names the function that runs the record, declared in its owner's header;
// nullptr leaves the record an unrecognised command. 01 (the conditional
// chain) is run by the interpreter itself.
#pragma once
#include "platform/host/kelt_types.h"

// Each user defines a macro with three parameters, passes it in as X and gets one expansion per
// row. The codes are the bytes stored in script bodies, so renumbering a row would make existing
// scripts run a different command. A row with a handler also needs a layout of the same opcode in
// script_records.cpp: RunScript finds the handler first, and when DecodeScriptRecord then finds no
// layout, the script is reported as corrupt. Rows are joined by backslashes, so a line comment
// placed between them would swallow the rows after it.
#define KELT_SCRIPT_OPCODES(X) \
  X(0x01, If, nullptr) \
  X(0x02, Choice, OpChoice) \
  X(0x03, Var, OpVar) \
  X(0x04, EndGame, OpEndGame) \
  X(0x05, WaitTimer, OpWaitTimer) \
  X(0x06, Jump, OpJump) \
  X(0x07, GotoScript, OpGotoScript) \
  X(0x08, Yield, OpYield) \
  X(0x09, Call, OpCall) \
  X(0x0a, Return, OpReturn) \
  X(0x0b, TimerStart, OpTimerStart) \
  X(0x0c, TimerCheck, OpTimerCheck) \
  X(0x0d, Fill, OpFill) \
  X(0x0e, InputLock, OpInputLock) \
  X(0x21, Bgm, OpBgm) \
  X(0x22, BgmStop, OpBgmStop) \
  X(0x23, Voice, OpVoice) \
  X(0x24, VoiceFade, OpVoiceFade) \
  X(0x25, Se, OpSe) \
  X(0x26, SeStop, OpSeStop) \
  X(0x27, Voice2, OpVoice2) \
  X(0x28, SeVolume, OpSeVolume) \
  X(0x29, SeFade, OpSeFade) \
  X(0x30, BgmVolume, OpBgmVolume) \
  X(0x31, SeWait, OpSeWait) \
  X(0x32, SeVolumeWait, OpSeVolumeWait) \
  X(0x33, BgmPosition, OpBgmPosition) \
  X(0x41, Msg, OpMsg) \
  X(0x42, Say, OpSay) \
  X(0x43, AnimLoad, OpAnimLoad) \
  X(0x44, AnimStop, OpAnimStop) \
  X(0x45, AnimStart, OpAnimStart) \
  X(0x46, Bg, OpBg) \
  X(0x47, BgMode, OpBgMode) \
  X(0x48, Sprite, OpSprite) \
  X(0x49, SpriteShow, OpSpriteShow) \
  X(0x4a, Transition, OpTransition) \
  X(0x4b, MotionDefine, OpMotionDefine) \
  X(0x4c, MotionStart, OpMotionStart) \
  X(0x4d, ScreenEffect, OpScreenEffect) \
  X(0x4e, Weather, OpWeather) \
  X(0x4f, AnimReset, OpAnimReset) \
  X(0x50, ClickmapLoad, OpClickmapLoad) \
  X(0x51, ClickmapRead, OpClickmapRead) \
  X(0x52, ClickmapFree, OpClickmapFree) \
  X(0x53, OverlayLoad, OpOverlayLoad) \
  X(0x54, RuleMask, OpRuleMask) \
  X(0x55, RuleMaskFree, OpRuleMaskFree) \
  X(0x56, OverlayFree, OpOverlayFree) \
  X(0x57, OverlaySlide, OpOverlaySlide) \
  X(0x58, AnimFramePos, OpAnimFramePos) \
  X(0x59, WeatherFilter, OpWeatherFilter) \
  X(0x60, WeatherFilterFree, OpWeatherFilterFree) \
  X(0x61, Movie, OpMovie) \
  X(0x62, ScreenEffectOff, OpScreenEffectOff) \
  X(0x63, SpriteAdditive, OpSpriteAdditive) \
  X(0x64, SpriteTransform, OpSpriteTransform) \
  X(0x65, ScaleCentre, OpScaleCentre) \
  X(0x66, TweenDefine, OpTweenDefine) \
  X(0x67, TweenStart, OpTweenStart) \
  X(0x68, BgZoom, OpBgZoom) \
  X(0x69, ScaleAnchor, OpScaleAnchor) \
  X(0x70, MotionTweenStart, OpMotionTweenStart) \
  X(0x71, FaceLoad, OpFaceLoad) \
  X(0x72, FaceFree, OpFaceFree) \
  X(0x73, ViewLoad, OpViewLoad) \
  X(0x74, ViewShow, OpViewShow) \
  X(0x75, ViewRect, OpViewRect) \
  X(0x76, ViewMove, OpViewMove) \
  X(0x77, ViewPan, OpViewPan) \
  X(0x78, TintOn, OpTintOn) \
  X(0x79, TintOff, OpTintOff) \
  X(0x81, Nop, OpNop) \
  X(0x82, Pause, OpPause) \
  X(0x83, LoadScreen, OpSaveLoadScreen) \
  X(0x84, SaveScreen, OpSaveLoadScreen) \
  X(0x85, MenuLock, OpMenuLock) \
  X(0x86, EngineState, OpEngineState) \
  X(0x87, SkipState, OpSkipState) \
  X(0x88, EffectState, OpEffectState) \
  X(0x89, BacklogClear, OpBacklogClear) \
  X(0x8a, BacklogScreen, OpBacklogScreen) \
  X(0x8b, ConfigScreen, OpConfigScreen) \
  X(0x8c, Scene, OpScene) \
  X(0x8d, AskQuit, OpAskQuit) \
  X(0x8e, AutoSave, OpAutoSave) \
  X(0xa0, BgPos, OpBgPos) \
  X(0xa1, SpritePos, OpSpritePos) \
  X(0xa2, CrosshairOn, OpCrosshairOn) \
  X(0xa3, CrosshairTarget, OpCrosshairTarget) \
  X(0xa4, CrosshairShow, OpCrosshairShow) \
  X(0xa5, CrosshairOff, OpCrosshairOff) \
  X(0xa6, MovieStop, OpMovieStop) \
  X(0xa7, ChapterShow, OpChapterShow) \
  X(0xa8, FogStart, OpFogStart) \
  X(0xa9, FogStop, OpFogStop) \
  X(0xaa, ClockCaption, OpClockCaption) \
  X(0xab, SaveFlags, OpSaveFlags) \
  X(0xac, CaptionTimers, OpCaptionTimers) \
  X(0xad, FairyStart, OpFairyStart) \
  X(0xae, FairyClear, OpFairyClear) \
  X(0xb1, ZoomTarget, OpZoomTarget) \
  X(0xb2, EffectLoad, OpEffectLoad) \
  X(0xb3, EffectFree, OpEffectFree) \
  X(0xb4, EffectStart, OpEffectStart) \
  X(0xb5, EffectStop, OpEffectStop) \
  X(0xb6, MsgAppend, OpMsgAppend) \
  X(0xb7, PlaneExtra, OpPlaneExtra) \
  X(0xb8, PlaneExtraShow, OpPlaneExtraShow) \
  X(0xb9, ToneMode, OpToneMode) \
  X(0xba, Ticker, OpTicker) \
  X(0xbb, TickerStop, OpTickerStop) \
  X(0xbc, PlaneFilter, OpPlaneFilter) \
  X(0xbd, BgScrollInput, OpBgScrollInput) \
  X(0xbe, PlaneSwap, OpPlaneSwap) \
  X(0xbf, TintUpdate, OpTintUpdate) \
  X(0xe0, Chapter, OpChapter) \
  X(0xe2, QuickLoad, OpQuickLoad) \
  X(0xe3, QuickSave, OpQuickSave) \
  X(0xe4, Novel, OpNovel) \
  X(0xe5, NovelPage, OpNovelPage) \
  X(0xe6, YieldE6, OpYield) \
  X(0xe7, KeywordKnown, OpKeywordKnown) \
  X(0xe8, RerenderS, OpRerender) \
  X(0xe9, Rerender, OpRerender) \
  X(0xea, DepthLoad, OpDepthLoad) \
  X(0xeb, DepthFree, OpDepthFree) \
  X(0xff, End, nullptr)

// The u8 base type matches the opcode byte in a body, so the interpreter compares the two
// directly, and a code above 0xff would not compile. Two rows with the same name fail to compile
// as well, but two rows with the same code do not, because enumerators may share a value. Several
// codes may share one handler, as 0xe8 and 0xe9 do with OpRerender; such a handler can tell them
// apart by the opcode in its record.
enum ScriptOp : u8 {
// Pastes the second column onto kOp: X(0x23, Voice, OpVoice) becomes kOpVoice = 0x23. The handler
// column is dropped, so the handler functions need not be declared where this header is included.
// The macro is undefined right after use, which leaves the name free for other expansions of the
// list.
#define KELT_SCRIPT_OP_ENUM(code, name, handler) kOp##name = code,
  KELT_SCRIPT_OPCODES(KELT_SCRIPT_OP_ENUM)
#undef KELT_SCRIPT_OP_ENUM
};
