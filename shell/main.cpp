// Entry point of the game executable: the arguments become one command line,
// as the game reads it.
#include <clocale>
#include <string>

#include "shell/command_line.h"
#include "shell/win_main.h"

int main(int argc, char** argv) {
  // The game's language check reads the locale variables themselves, so a
  // locale that is not installed here still counts.
  setlocale(LC_ALL, "");
  std::string line = JoinCommandLine(argc, argv);
  return WinMain(nullptr, nullptr, line.c_str(), 1);
}
