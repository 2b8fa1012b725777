// The host's loadable modules. The start-up dialog's toolkit and the movie
// decoders stand on large libraries that most starts never use: they are
// built as modules of their own and loaded the first time they are asked
// for, so that a start does not pay for loading them. Host-internal.
#pragma once
#include <string>

#include "platform/host/host_message_box.h"
#include "platform/host/host_movie.h"
#include "platform/host/host_startup_dialog.h"

// What the movie module asks of the program. The clock and the file opener
// hold the program's state (a driven clock, the one safe way to open a file),
// so the module must use the program's own and keep no copies; they are
// handed to its entry point rather than looked up among the program's
// exported symbols, which a program linked from static libraries has only
// when something else in it happens to call them.
struct HostMovieImports {
  u32 (*timeMs)();
  bool (*clockIsDriven)();
  bool (*isHeadless)();
  int (*openRead)(const std::string& path, int* err);
};

// What the movie module provides, one entry per function of host_movie.h.
struct HostMovieModule {
  HostMovie* (*open)(const char* path, int withSound);
  void (*close)(HostMovie* movie);
  void (*getInfo)(const HostMovie* movie, HostMovieInfo* info);
  void (*run)(HostMovie* movie);
  void (*stop)(HostMovie* movie);
  i64 (*time)(HostMovie* movie);
  int (*seek)(HostMovie* movie, i64 time);
  int (*update)(HostMovie* movie);
  const u32* (*framePixels)(const HostMovie* movie);
  u32 (*framesShown)(const HostMovie* movie);
  void (*setVolume)(HostMovie* movie, i32 hundredthsDb);
  int (*loopbackOpen)(i32 sampleRate);
  void (*loopbackRender)(i16* samples, i32 frames);
  void (*loopbackClose)();
};

// What the dialog module provides: one entry per function of
// host_startup_dialog.h, then the message box and its test aids
// (host_message_box.h). messageBox takes UTF-8 texts and gives 0 when the
// toolkit cannot show a window.
struct HostDialogModule {
  bool (*run)(const HostStartupDialogModel& model);
  void (*setScript)(HostDialogScript script);
  void (*setValue)(int controlId, int value);
  void (*click)(int controlId);
  std::string (*text)(int controlId);
  int (*messageBox)(u32 type, const char* caption, const char* text);
  void (*setMessageBoxScript)(HostMessageBoxScript script);
  std::string (*messageBoxText)();
  void (*answerMessageBox)();
};

// The entry point each module exports under this name. The loader calls
// each through its own type, as declared here.
extern "C" const HostMovieModule* KeltivaneMovieModule(const HostMovieImports* host);
extern "C" const HostDialogModule* KeltivaneDialogModule();

// Module file names, looked for beside the running program and then in the
// folder the program was built in.
constexpr const char* kHostMovieModuleFile = "keltivane-movie.so";
constexpr const char* kHostDialogModuleFile = "keltivane-dialog.so";

// The loaded module's table; null when it cannot be loaded (said once on
// standard error, with the loader's reason).
const HostMovieModule* HostMovieModuleApi();
const HostDialogModule* HostDialogModuleApi();
