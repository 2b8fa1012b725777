#include "platform/host/host_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/host/host_system.h"

namespace {

// The folder of the running program, with its final "/".
std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  std::string s(path);
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? "" : s.substr(0, slash + 1);
}

struct ModuleSlot {
  bool tried;
  const void* api;
  std::string failure;  // the loader's reason when api is null
};

// Loads a module once and asks its entry point for its table. The entry is
// called through the function type it is declared with (Entry, from the
// declaration in host_module.h), with the arguments it takes: a call through
// any other function type is undefined, however alike the two look. A module
// that is missing, or that needs a library the system does not have, is
// reported and the feature behaves as if its library were unusable.
template <typename Entry, typename... Args>
const void* LoadModule(ModuleSlot* slot, const char* file, const char* entry, Args... args) {
  if (slot->tried) return slot->api;
  slot->tried = true;
  std::string reasons;
  std::string folders[2] = {ProgramFolder(), ""};
#ifdef KELT_MODULE_DIR
  folders[1] = std::string(KELT_MODULE_DIR) + "/";
#endif
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string path = folder + file;
    if (access(path.c_str(), F_OK) != 0) continue;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      reasons += std::string(" ") + (why ? why : path.c_str());
      continue;
    }
    auto get = reinterpret_cast<Entry*>(dlsym(handle, entry));
    slot->api = get ? get(args...) : nullptr;
    if (slot->api) return slot->api;
    reasons += " " + path + " has no " + entry;
    dlclose(handle);
  }
  if (reasons.empty()) reasons = " not found beside the program";
  slot->failure = std::string("cannot load ") + file + ":" + reasons;
  fprintf(stderr, "keltivane: %s\n", slot->failure.c_str());
  return nullptr;
}

ModuleSlot MovieSlot{}, DialogSlot{};

}  // namespace

const HostMovieModule* HostMovieModuleApi() {
  static const HostMovieImports kImports = {HostTimeMs, HostClockIsDriven, HostIsHeadless, HostOpenRead};
  return static_cast<const HostMovieModule*>(LoadModule<decltype(KeltivaneMovieModule)>(
      &MovieSlot, kHostMovieModuleFile, "KeltivaneMovieModule", &kImports));
}

const HostDialogModule* HostDialogModuleApi() {
  return static_cast<const HostDialogModule*>(
      LoadModule<decltype(KeltivaneDialogModule)>(&DialogSlot, kHostDialogModuleFile, "KeltivaneDialogModule"));
}

const char* HostMovieLoadError() {
  return HostMovieModuleApi() ? nullptr : MovieSlot.failure.c_str();
}

// The public movie and dialog functions, each handed to its module. Without
// the module a movie cannot be opened and the dialog cannot be shown, as when
// their libraries refuse; the rest asks about what cannot exist and answers
// "nothing".

HostMovie* HostMovieOpen(const char* path, int withSound) {
  const HostMovieModule* m = HostMovieModuleApi();
  return m ? m->open(path, withSound) : nullptr;
}

// A movie exists only if the module made it, so the module is loaded.
void HostMovieClose(HostMovie* movie) {
  if (movie) HostMovieModuleApi()->close(movie);
}
void HostMovieGetInfo(const HostMovie* movie, HostMovieInfo* info) {
  if (movie) HostMovieModuleApi()->getInfo(movie, info);
  else if (info) *info = HostMovieInfo{};
}
void HostMovieRun(HostMovie* movie) {
  if (movie) HostMovieModuleApi()->run(movie);
}
void HostMovieStop(HostMovie* movie) {
  if (movie) HostMovieModuleApi()->stop(movie);
}
i64 HostMovieTime(HostMovie* movie) { return movie ? HostMovieModuleApi()->time(movie) : 0; }
int HostMovieSeek(HostMovie* movie, i64 time) { return movie ? HostMovieModuleApi()->seek(movie, time) : 0; }
int HostMovieUpdate(HostMovie* movie) { return movie ? HostMovieModuleApi()->update(movie) : 0; }
const u32* HostMovieFramePixels(const HostMovie* movie) {
  return movie ? HostMovieModuleApi()->framePixels(movie) : nullptr;
}
u32 HostMovieFramesShown(const HostMovie* movie) { return movie ? HostMovieModuleApi()->framesShown(movie) : 0; }
void HostMovieSetVolume(HostMovie* movie, i32 hundredthsDb) {
  if (movie) HostMovieModuleApi()->setVolume(movie, hundredthsDb);
}
int HostMovieLoopbackOpen(i32 sampleRate) {
  const HostMovieModule* m = HostMovieModuleApi();
  return m ? m->loopbackOpen(sampleRate) : 0;
}
void HostMovieLoopbackRender(i16* samples, i32 frames) {
  if (const HostMovieModule* m = HostMovieModuleApi()) m->loopbackRender(samples, frames);
}
void HostMovieLoopbackClose() {
  // Nothing to close unless the module was ever loaded.
  if (MovieSlot.api) static_cast<const HostMovieModule*>(MovieSlot.api)->loopbackClose();
}

bool HostRunStartupDialog(const HostStartupDialogModel& model) {
  const HostDialogModule* m = HostDialogModuleApi();
  return m ? m->run(model) : false;
}
void HostSetStartupDialogScript(HostDialogScript script) {
  if (const HostDialogModule* m = HostDialogModuleApi()) m->setScript(script);
}
void HostDialogSetValue(int controlId, int value) {
  if (DialogSlot.api) static_cast<const HostDialogModule*>(DialogSlot.api)->setValue(controlId, value);
}
void HostDialogClick(int controlId) {
  if (DialogSlot.api) static_cast<const HostDialogModule*>(DialogSlot.api)->click(controlId);
}
std::string HostDialogText(int controlId) {
  return DialogSlot.api ? static_cast<const HostDialogModule*>(DialogSlot.api)->text(controlId) : std::string();
}

int HostShowToolkitMessageBox(u32 type, const char* caption, const char* text) {
  const HostDialogModule* m = HostDialogModuleApi();
  return m ? m->messageBox(type, caption, text) : 0;
}
void HostSetMessageBoxScript(HostMessageBoxScript script) {
  if (const HostDialogModule* m = HostDialogModuleApi()) m->setMessageBoxScript(script);
}
std::string HostMessageBoxText() {
  return DialogSlot.api ? static_cast<const HostDialogModule*>(DialogSlot.api)->messageBoxText() : std::string();
}
void HostAnswerMessageBox() {
  if (DialogSlot.api) static_cast<const HostDialogModule*>(DialogSlot.api)->answerMessageBox();
}
