// Sub-commands of kelt-asset. Each tools/*.cpp registers its own with
// KELT_ASSET_COMMAND; main lists and dispatches them.
#pragma once
#include <cerrno>
#include <string>
#include <vector>

// Returns the process exit code. args excludes the program and command names.
typedef int (*AssetCommandFn)(const std::vector<std::string>& args);

struct AssetCommand {
  const char* name;
  const char* usage;  // one line: arguments and what the command does
  AssetCommandFn run;
};

// A whole decimal number within [lo, hi] ("abc", "3x", "" and overflow are
// refused, never read as 0).
bool ParseStrictInt(const std::string& text, long lo, long hi, long* out);

// Why a file could not be read or made, from the error number the host's
// file calls report (or errno).
std::string FileErrorText(int err);

// Opens a file of the host as a whole entry for the picture readers' stream
// functions; false (with the reason on standard error) when it cannot.
struct ArcStream;
bool OpenHostFile(const std::string& path, ArcStream* s);

// Registers a command at start-up; returns its index (unused).
int RegisterAssetCommand(const AssetCommand& cmd);

#define KELT_ASSET_CONCAT2(a, b) a##b
#define KELT_ASSET_CONCAT(a, b) KELT_ASSET_CONCAT2(a, b)
#define KELT_ASSET_COMMAND(name, usage, fn) \
  static const int KELT_ASSET_CONCAT(kAssetCmd_, __LINE__) = RegisterAssetCommand(AssetCommand{name, usage, fn})
