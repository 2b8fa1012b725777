// Runs the game executable as a child process in its own temporary user
// folders, so that process tests see exactly what a player's shell would.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

class GameProcess {
 public:
  // Fresh config and runtime folders; the settings key is written as the
  // installer writes it unless installed is false. The installation folder
  // gets the sample story's picture archive (what every start loads) and a
  // start script that runs until the window is closed.
  explicit GameProcess(bool installed = true);

  // Copies every archive of the built sample story (its scripts too) and its movie.
  void InstallStory();
  // Copies one file into the installation folder under the given name.
  void InstallFile(const std::string& from, const std::string& name);
  std::string InstallDir() const { return root_ + "/install"; }
  std::string SaveDir() const { return root_ + "/data/Vantrel/Dovranique"; }
  ~GameProcess();
  // The same as InstallStory (the story is built once for the whole run).
  bool InstallSampleStory();

  // Starts the game with the locale variables given (LC_ALL and LC_MESSAGES
  // are cleared, LANG set) and extra "NAME=value" variables. The game runs
  // headless on the fixed-step clock (15 ms a pass, KELTIVANE_FIXED_STEP), so
  // input script times and captured frame numbers meet at the same pass
  // however busy the machine is; an extra "KELTIVANE_FIXED_STEP=" (or one in
  // the test's own environment) runs it in real time.
  void Start(const std::vector<std::string>& args, const std::string& lang = "ja_JP.UTF-8",
             const std::vector<std::string>& env = {});
  // Waits up to timeoutMs for the end; the exit code, or -1 on a timeout
  // (the process is then killed) or a death by signal.
  int Wait(int timeoutMs = 10000);
  void Signal(int sig);
  // Waits until the file exists (captured frames are renamed into place
  // whole); false after timeoutMs.
  bool WaitForFile(const std::string& path, int timeoutMs = 60000);
  // Waits until standard error holds the text; false after timeoutMs.
  bool WaitForError(const std::string& text, int timeoutMs = 10000);
  std::string StandardError();

  const std::string& root() const { return root_; }
  pid_t Pid() const { return pid_; }
  std::string ConfigDir() const { return root_ + "/config"; }
  std::string RuntimeDir() const { return root_ + "/run"; }

 private:
  std::string root_;
  std::string errPath_;
  pid_t pid_ = -1;
};
