// What the input handlers ask of the script and message state, answered from
// the records themselves. Weak: a part that comes to own one of these with
// more behaviour (voices, glyph fades, the window's animation) replaces it.
#include "message/message_state.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

#define KELT_STATE_LINK __attribute__((weak))

KELT_STATE_LINK int ChoiceMenuOpen() { return ChoiceMenu.open ? 1 : 0; }

