// What the input handlers ask of the script and message state, answered from
// the records themselves. Weak: a part that comes to own one of these with
// more behaviour (voices, glyph fades, the window's animation) replaces it.
#include "message/message_state.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

#define KELT_STATE_LINK __attribute__((weak))

KELT_STATE_LINK int ChoiceMenuOpen() { return ChoiceMenu.open ? 1 : 0; }

KELT_STATE_LINK int MessageActive() { return MessageState.active ? 1 : 0; }
KELT_STATE_LINK int MessageWaitsForClick() { return MessageState.waiting ? 1 : 0; }
KELT_STATE_LINK int MessageTyped() { return MessageState.typed ? 1 : 0; }
KELT_STATE_LINK int TimedTyping() { return GetScriptVar(kVarTimedTyping) ? 1 : 0; }
KELT_STATE_LINK int MessageReadBefore() { return MessageState.isRead ? 1 : 0; }
KELT_STATE_LINK int MessageWindowHidden() { return MessageState.hiddenByUser ? 1 : 0; }
KELT_STATE_LINK void SetMessageWindowHidden(int hidden) { MessageState.hiddenByUser = hidden ? 1 : 0; }

KELT_STATE_LINK int SkipOn() { return MessageState.skip ? 1 : 0; }
KELT_STATE_LINK int ReadSkipOn() { return MessageState.readSkip ? 1 : 0; }
KELT_STATE_LINK void StartSkip() { MessageState.skip = 1; }
KELT_STATE_LINK void StopSkip() {
  MessageState.skip = 0;
  MessageState.readSkip = 0;
}
KELT_STATE_LINK void ToggleSkipToggle() { MessageState.skipToggle = MessageState.skipToggle ? 0 : 1; }
KELT_STATE_LINK void ClearSkipToggle() { MessageState.skipToggle = 0; }
