// What the window procedure does to game state that lives in other parts of
// the program (skip mode, the settings and backlog screens). The owners of
// that state define these.
#pragma once

void StopSkipMode();           // skip mode off
int IsConfigSoundPageOpen();   // the settings screen is open on its sound page
void RequestConfigRedraw();    // the settings screen redraws its widgets
