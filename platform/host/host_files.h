// Files of the game. Names the game uses are Windows-style: case-insensitive,
// "\" or "/" as separator. They are resolved inside a base folder component by
// component, and a name that would leave the base folder is refused.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

// Resolves a game name inside baseDir. Existing components are matched
// ignoring ASCII case; a missing last component keeps the given spelling (so
// that files can be created). Returns "" for an absolute name, a ".." that
// leaves the base, a drive prefix, or a missing intermediate folder.
std::string HostResolvePath(const std::string& baseDir, const std::string& gameName);

// Joins a base folder and a game name like HostResolvePath, and reports whether
// the result exists as a regular file.
bool HostFileExists(const std::string& path);
bool HostDirExists(const std::string& path);
// Creates one folder; an existing folder is success.
bool HostMakeDir(const std::string& path);
// Creates a folder and its parents.
bool HostMakeDirs(const std::string& path);

// Reads a whole file; false when it cannot be opened or read completely, or is
// larger than maxBytes.
bool HostReadFile(const std::string& path, std::vector<u8>* out, size_t maxBytes = size_t(1) << 30);

// Writes a file so that a reader sees either the old or the new content, never
// a mix: the data goes to a temporary file in the same folder, is flushed and
// checked, then renamed over the target and the folder flushed. On any
// failure the old file is left whole and false is returned.
bool HostWriteFileAtomic(const std::string& path, const void* data, size_t size);

// Lists the plain files of a folder (names only).
std::vector<std::string> HostListDir(const std::string& dir);

// ASCII-only case folding, as the game's name comparisons do.
int HostCompareNoCase(const char* a, const char* b);
