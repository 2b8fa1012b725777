// Test aid: the game started over the built sample story on a hidden test
// window, as the program starts it, and taken down again.
#pragma once
struct HostWindow;

// Null when the display or the start-up fails.
HostWindow* StartDemoGame();
void StopDemoGame(HostWindow* window);

// The game's pictures looked for in a folder without them (every picture
// load then fails), and back in the sample story's installation.
void HideDemoPictures(const char* emptyFolder);
void ShowDemoPictures();
