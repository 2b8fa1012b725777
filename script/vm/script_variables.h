// The scripts' 3,000 16-bit variables: 0-999 belong to the play-through
// (saved with each slot save), 1000-2999 are global (system data file).
// Values are stored as u16 and compared as signed 16-bit numbers;
// arithmetic wraps. Zeroed by the game start-up.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kScriptVariableCount = 3000;
constexpr int kLocalVariableCount = 1000;
extern u16 ScriptVariables[kScriptVariableCount];

// Reads outside 0-2999 give 0; writes there are ignored.
inline bool IsScriptVarIndex(i32 index) { return index >= 0 && index < kScriptVariableCount; }
inline u16 GetScriptVar(i32 index) { return IsScriptVarIndex(index) ? ScriptVariables[index] : 0; }
inline i16 GetScriptVarSigned(i32 index) { return i16(GetScriptVar(index)); }
inline void SetScriptVar(i32 index, u16 value) {
  if (IsScriptVarIndex(index)) ScriptVariables[index] = value;
}

// The runtime's 15-bit generator (0-32767), seeded at start-up.
int GameRand();

// Engine variables: the channel between the scripts and the engine. The
// engine reads them to choose behaviour or writes its state into them for the
// scripts to test; every other variable is the scripts' own.
enum EngineVariable : int {
  kVarAnySaveExists = 40,          // 1 when any save file exists
  kVarQuickSaveExists = 41,        // 1 when a quick save exists
  kVarFaceRedraw = 930,            // a change redraws the message window and the face
  kVarSysVoice = 931,              // the SysVoice setting
  kVarSampleVoicePlaying = 932,    // 1 while the settings screen's sample voice plays
  kVarFromPatchArchive = 933,      // 1 when the current script came from the patch archive
  kVarWeatherPointFirst = 940,     // point k (0-3): 940 + 3k on, 941 + 3k x, 942 + 3k y
  kVarWeatherPointLast = 951,
  kVarWaitEffectFast = 954,        // fast mode of plane effects started at a "%W"
  kVarWaitEffectEasing = 955,      // easing of plane effects started at a "%W"
  kVarPlaneMotionOn = 956,
  kVarPlaneTweenOn = 957,
  kVarTitleFromSystemMenu = 958,   // 1 when the title request came from the system menu (yes/no kind 4)
  kVarSparklePointFirst = 960,     // 960-967: the four (x, y) control points of the sparkle flight
  kVarSparklePointLast = 967,
  kVarSparkleMirror = 968,
  kVarViewMovieX = 970,            // position of a movie shown in the view
  kVarViewMovieY = 971,
  kVarWindowAnimMs = 972,          // length of the window show/hide animation (frames = value / 15)
  kVarFogUnderStage = 975,         // 0: the fog is drawn over the background
  kVarMovieLoopValue = 977,        // passed with every frame update of a looping movie
  kVarWindowStyle = 978,           // 10 selects the special skin
  kVarSpecialFont = 979,           // non-zero: the special font
  kVarBoxOpacity = 980,            // translucent box of filter mode 5: opacity,
  kVarBoxRed = 981,                //   red,
  kVarBoxGreen = 982,              //   green
  kVarBoxBlue = 983,               //   and blue
  kVarZoom = 984,                  // full-screen zoom in thousandths above 1000,
  kVarZoomCentreX = 985,           //   about this point
  kVarZoomCentreY = 986,
  kVarWeatherEnd = 987,            // 2: the weather ends with the next transition
  kVarWeatherVariant = 988,        // weather drawing parameters
  kVarWeatherRate = 989,
  kVarScreenFrame = 991,           // screen frame 0-3
  kVarAskBeforeQuit = 992,         // ask before quitting at the end of the game
  kVarTimedTyping = 993,           // duration of timed typing in ms
  kVarTitleMenu = 994,             // set while the title menu shows: restricts screen items
  kVarReplayMode = 995,            // no read marks, some bar buttons off, no auto save
  kVarKeepWindow = 996,            // keep the message window shown during waits, transitions, effects
  kVarScreensNotByScript = 997,    // screens opened by the script are not flagged as such
  kVarSkipRunning = 998,           // 1 while skip runs or the skip key is held
  kVarFilterMode = 999,            // full-screen filter mode 0-7
};
constexpr int kWeatherPointCount = 4;
constexpr int kWeatherPointVarStride = 3;
static_assert(kVarWeatherPointFirst + kWeatherPointVarStride * kWeatherPointCount - 1 == kVarWeatherPointLast);
static_assert(kVarSparklePointLast - kVarSparklePointFirst + 1 == 8);
static_assert(kVarFilterMode < kLocalVariableCount);  // engine variables travel with the slot saves

// Variable operations 0-6 (other values do nothing). v is the resolved
// operand; for the copy (4) it is the index of the source variable.
//   0 clear the locals (and stop skipping, reset the slot play time, reload the window skin)
//   1 set   2 add   3 subtract   4 copy   5 signed remainder   6 random remainder
void ApplyVariableOp(int op, i32 index, u16 v);

// The script's variable command: resolves the operand, applies the
// operation, then redraws the window and face when 930 or 978 changed and
// switches the screen frame when 991 changed.
void RunVariableCommand(int op, i32 index, bool isVariable, i16 operand);
