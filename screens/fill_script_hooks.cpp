// The screens' answers to what the script engine asks of them (the record
// handler table fills its own entry).
#include "script/script_hooks.h"

#include "platform/input/cursor.h"
#include "platform/input/input_dispatch.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"

namespace {

// The quit question of the end of the game and of the script's own request.
void AskQuit() {
  SystemUiFlags.Quit = 1;
  int shown = OpenYesNo(MouseActive ? -1 : 1, 3);
  if (shown && MouseActive) GlideCursorTo(547, 315, 250);
}

struct Fill {
  Fill() { ScriptHooks.AskQuit = AskQuit; }
} fill;

}  // namespace
