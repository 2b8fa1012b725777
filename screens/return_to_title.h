// The return to the title: the play-through ends without the program. What
// belongs to a play-through is released and cleared; the global variables,
// read marks and keyword flags stay. Reached through the title request
// after a "yes".
#pragma once

// fromScreen: asked from the save/load or the backlog screen (the message
// window then vanishes without its hide animation). 1, or 0 when the title
// script cannot be loaded (the play state is cleared by then).
int GoToTitle(int fromScreen);
