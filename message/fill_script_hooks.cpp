// The message room's answers to what the script engine asks of it.
#include "script/script_hooks.h"

#include "message/choice_window.h"
#include "message/glyph_fade.h"
#include "message/message_draw.h"
#include "message/message_input.h"
#include "message/message_window.h"
#include "message/voices.h"

namespace {

// The constructor of the one static object fills the table during static initialisation.
// ScriptHooks must not have a dynamic initialiser of its own: the order between source files is
// not fixed, and one that ran later could wipe these entries.
struct Fill {
  Fill() {
    ScriptHookTable& h = ScriptHooks;
    h.HideMessageWindow = HideMessageWindow;
    h.ClearFaceWindowShown = ClearFaceWindowShown;
    h.RenderMessageText = RenderMessageText;
    h.StopSkip = StopSkip;
    h.LoadFace = LoadFace;
    h.FreeFace = FreeFace;
    h.LoadWindowSkin = LoadWindowSkin;
    h.UpdateVoicePans = UpdateVoicePans;
    h.FadeOutVoiceBank = FadeOutVoiceBank;
    h.StopLipSyncWhenVoicesEnd = StopLipSyncWhenVoicesEnd;
    h.IsGlyphFadePending = IsGlyphFadePending;
    h.StartChoiceFade = StartChoiceFade;
  }
} fill;

}  // namespace
