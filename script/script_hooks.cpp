/*
 * Holds the hook table and looks for an entry still null, pairing each pointer with its name and
 * scanning the pairs in declaration order.
 */
#include "script/script_hooks.h"

ScriptHookTable ScriptHooks;

// The rows are rebuilt on each call, so the answer follows the table's present state. The size
// check stops the build when an entry is added without a row, but it compares only the number of
// entries: a row's name and pointer must be matched by hand.
const char* FirstUnsetScriptHook() {
  const ScriptHookTable& h = ScriptHooks;
  const struct {
    const char* name;
    bool set;
  } rows[] = {
      {"HideMessageWindow", h.HideMessageWindow != nullptr},
      {"ClearFaceWindowShown", h.ClearFaceWindowShown != nullptr},
      {"RenderMessageText", h.RenderMessageText != nullptr},
      {"StopSkip", h.StopSkip != nullptr},
      {"LoadFace", h.LoadFace != nullptr},
      {"FreeFace", h.FreeFace != nullptr},
      {"LoadWindowSkin", h.LoadWindowSkin != nullptr},
      {"UpdateVoicePans", h.UpdateVoicePans != nullptr},
      {"FadeOutVoiceBank", h.FadeOutVoiceBank != nullptr},
      {"StopLipSyncWhenVoicesEnd", h.StopLipSyncWhenVoicesEnd != nullptr},
      {"IsGlyphFadePending", h.IsGlyphFadePending != nullptr},
      {"StartChoiceFade", h.StartChoiceFade != nullptr},
      {"AskQuit", h.AskQuit != nullptr},
      {"ListedOpcodeHandler", h.ListedOpcodeHandler != nullptr},
  };
  // Every entry of the table has its row here.
  static_assert(sizeof(ScriptHookTable) == sizeof rows / sizeof rows[0] * sizeof(void (*)()));
  for (const auto& row : rows)
    if (!row.set) return row.name;
  return nullptr;
}
