// What the script engine and its stage ask of the rooms above them: the
// message window hidden, its text and face drawn again, the voices, the
// choice window's fade, the quit question, and the handler table, which is
// built where every room owning a record's handler lies below. The rooms
// that own the answers fill the table when the program loads; the game's
// start checks that none is left unset, so callers call them directly.
#pragma once
#include "platform/host/kelt_types.h"
#include "script/vm/script_interpreter.h"

struct ScriptHookTable {
  // The message window hides; instant: without its fade.
  void (*HideMessageWindow)(int instant);
  // The face window is composed again at its next drawing.
  void (*ClearFaceWindowShown)();
  // The message text is rendered again; keepLayer keeps the text layer.
  void (*RenderMessageText)(int keepLayer);
  // Skipping stops: skip off, read-skip stopped.
  void (*StopSkip)();
  // The face picture of that name into the face window; 1/0.
  int (*LoadFace)(const char* name);
  void (*FreeFace)();
  // The message window's skin n is loaded.
  void (*LoadWindowSkin)(int n);
  // Voices that follow their speaker's picture take its pan again.
  void (*UpdateVoicePans)();
  // The voices of the current bank fade out (which: as the voices' own
  // FadeOutVoiceBank takes it).
  void (*FadeOutVoiceBank)(int which);
  // A mouth stops at the end of its loop once no voice sounds.
  void (*StopLipSyncWhenVoicesEnd)();
  // Whether glyphs of the message are still fading in.
  bool (*IsGlyphFadePending)();
  // The choice window fades in.
  void (*StartChoiceFade)();
  // The quit question, asked at the end of the game and by the script.
  void (*AskQuit)();
  // The record list's handler of an opcode (null: none).
  ScriptOpcodeHandler (*ListedOpcodeHandler)(u8 opcode);
};

// Zero until the owners fill it.
extern ScriptHookTable ScriptHooks;

// The name of the first unset entry, or null when every entry is set.
const char* FirstUnsetScriptHook();
