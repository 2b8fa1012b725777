/*
 * Builds a test's own scripts and tones by running the asset tool through the shell. Intermediate
 * files stay under the game's root folder, and only the finished script or archive reaches the
 * installation folder. A nonzero exit status from the shell is reported as false.
 */
#include "support/story_files.h"

#include <cstdlib>
#include <fstream>

#include "support/game_process.h"

namespace {
// The text must not contain a single quote itself, as that would end the quoting.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }
std::string Asset(const std::string& args) { return Quoted(KELT_ASSET_EXE) + " " + args; }
}  // namespace

bool InstallScript(GameProcess& game, const std::string& name, const std::string& text) {
  const std::string kss = game.root() + "/" + name + ".kss", zsr = game.root() + "/" + name + ".zsr";
  // The temporary stream closes at the end of this statement, so the text is flushed before the
  // tool reads it.
  std::ofstream(kss) << text;
  if (std::system(Asset("script-asm " + Quoted(kss) + " " + Quoted(zsr)).c_str()) != 0) return false;
  game.InstallFile(zsr, name + ".zsr");
  return true;
}

bool InstallTone(GameProcess& game, const std::string& archive, const std::string& entry, int ms) {
  const std::string dir = game.root() + "/" + archive + ".files";
  const std::string from = std::string(KELT_DEMO_DIR) + "/" + archive;
  // The archive is unpacked, given the tone and packed again; && stops at the first failure. The *
  // stays unquoted so that the shell expands it, after the cd, to bare entry names.
  const std::string cmd = "mkdir -p " + Quoted(dir) + " && " + Asset("arc-extract " + Quoted(from) + " " + Quoted(dir)) +
                          " >/dev/null && " + Asset("ogg-tone " + Quoted(dir + "/" + entry) + " 2 44100 " +
                                                    std::to_string(ms)) +
                          " && cd " + Quoted(dir) + " && " +
                          Asset("arc-pack " + Quoted(game.InstallDir() + "/" + archive) + " *") + " >/dev/null";
  return std::system(cmd.c_str()) == 0;
}
