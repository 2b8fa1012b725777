/*
 * Runs the game program as a child process in a throwaway folder and lets a test wait for it,
 * signal it and read its standard error. The constructor makes the folder and, if asked, an
 * installation; InstallStory can then replace the idle script by the sample story before Start.
 * Wait, Signal and the destructor act on the one child in pid_. A failed copy or command during
 * the installation aborts the test program.
 */
#include "support/game_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

GameProcess::GameProcess(bool installed) {
  // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
  char tmpl[] = "/tmp/kelt-e2e-XXXXXX";
  root_ = mkdtemp(tmpl);
  mkdir((root_ + "/run").c_str(), 0700);
  mkdir((root_ + "/install").c_str(), 0700);
  errPath_ = root_ + "/stderr.txt";
  if (installed) {
    // The settings go into the same configuration folder that Start later hands to the game.
    std::string cmd = "XDG_CONFIG_HOME='" + ConfigDir() + "' '" KELT_ASSET_EXE "' settings-install '" + root_ +
                      "/install' >/dev/null";
    if (system(cmd.c_str()) != 0) abort();
    InstallFile(std::string(KELT_DEMO_DIR) + "/CHIP.ARC", "CHIP.ARC");
    // A start script that only ends frames, so that the game runs until it is
    // closed, whatever the sample story's length. A loose script wins over
    // the archive's; InstallStory removes it.
    std::string idle = root_ + "/install/START";
    FILE* f = fopen((idle + ".kss").c_str(), "w");
    if (!f) abort();
    fputs("idle:\n  yield\n  jump @idle\n", f);
    // Closed before the assembler runs, since the text may still sit in the buffer until then.
    fclose(f);
    cmd = "'" KELT_ASSET_EXE "' script-asm '" + idle + ".kss' '" + idle + ".zsr'";
    if (system(cmd.c_str()) != 0) abort();
  }
}

void GameProcess::InstallFile(const std::string& from, const std::string& name) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(InstallDir() + "/" + name, std::ios::binary);
  out << in.rdbuf();
  // Checked after the copy, so a missing source and a failed write both end here. An empty source
  // does too, because inserting no characters sets the fail bit.
  if (!in || !out) abort();
}

void GameProcess::InstallStory() {
  unlink((InstallDir() + "/START.zsr").c_str());
  DIR* d = opendir(KELT_DEMO_DIR);
  if (!d) abort();
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // The ending is compared without regard to case, while the three names below must match
    // exactly. The length test keeps the offset from going below zero.
    const bool archive = name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".arc") == 0;
    if (archive || name == "pan.dat" || name == "tips.dat" || name == "opening.mpg")
      InstallFile(std::string(KELT_DEMO_DIR) + "/" + name, name);
  }
  closedir(d);
}

bool GameProcess::InstallSampleStory() {
  InstallStory();
  return true;
}

GameProcess::~GameProcess() {
  if (pid_ > 0) {
    // Killed and reaped first, so that the game no longer writes into the folder removed below.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::string cmd = "rm -rf '" + root_ + "'";
  if (system(cmd.c_str()) != 0) {
  }
}

void GameProcess::Start(const std::vector<std::string>& args, const std::string& lang,
                        const std::vector<std::string>& env) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    // The "=" is part of each prefix, so "LANG=" does not also drop LANGUAGE.
    const char* dropped[] = {"LC_ALL=", "LC_MESSAGES=", "LANG=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=",
                             "XDG_DATA_HOME=", "KELTIVANE_INPUT_SCRIPT="};
    bool drop = false;
    for (const char* d : dropped) drop |= v.rfind(d, 0) == 0;
    if (!drop) vars.push_back(v);
  }
  // The caller's variables come first: the first of a name is the one read.
  std::vector<std::string> defaults = {"LANG=" + lang, "XDG_CONFIG_HOME=" + ConfigDir(),
                                       "XDG_DATA_HOME=" + root_ + "/data", "XDG_RUNTIME_DIR=" + RuntimeDir(),
                                       "KELTIVANE_HEADLESS=1"};
  // A step set outside (an empty one: the real clock) wins, for comparisons.
  if (!getenv("KELTIVANE_FIXED_STEP")) defaults.push_back("KELTIVANE_FIXED_STEP=15");
  vars.insert(vars.begin(), defaults.begin(), defaults.end());
  // Inserted last and so foremost; swapping the two inserts would let the defaults win over the
  // caller.
  vars.insert(vars.begin(), env.begin(), env.end());

  std::vector<std::string> argv = {KELT_GAME_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = fork();
  if (pid_ == 0) {
    // Opened for appending, so a second Start adds to the text of the first, and WaitForError can
    // still find the older lines.
    int fd = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(fd, 2);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    // These hold pointers into argv and vars, which must stay unchanged until execve; both lists
    // end with a null.
    std::vector<char*> a, e;
    for (std::string& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (std::string& s : vars) e.push_back(s.data());
    e.push_back(nullptr);
    execve(a[0], a.data(), e.data());
    // Reached only when execve fails. _exit skips the exit handlers and buffers copied from the
    // test program, and Wait then returns 127.
    _exit(127);
  }
}

// Gives the exit code, or -1 when there is no child, when a signal ended it or when the time ran
// out and it was killed.
int GameProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  for (int waited = 0;; waited += 10) {
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Forgotten once reaped, because the system may give the number to another process.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (waited >= timeoutMs) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void GameProcess::Signal(int sig) {
  // The test matters: kill with -1 would signal every process the user may reach.
  if (pid_ > 0) kill(pid_, sig);
}

std::string GameProcess::StandardError() {
  std::ifstream in(errPath_);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool GameProcess::WaitForFile(const std::string& path, int timeoutMs) {
  struct stat st{};
  // Checks before it sleeps, so a timeout of 0 still looks once. Only existence is tested; the
  // file may still be growing.
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    if (stat(path.c_str(), &st) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool GameProcess::WaitForError(const std::string& text, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    // The whole text is read again each round, so a line written before the call counts as well.
    if (StandardError().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
