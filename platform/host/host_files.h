// Files of the game. Names the game uses are Windows-style: case-insensitive,
// "\" or "/" as separator. They are resolved inside a base folder component by
// component, and a name that would leave the base folder is refused.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

// Resolves a game name inside baseDir. Existing components are matched
// ignoring ASCII case; a missing last component keeps the given spelling (so
// that files can be created). Returns "" for an absolute name, a ".." that
// leaves the base, a drive prefix, or a missing intermediate folder. A name
// from game data may not reach outside the base through a symbolic link
// either; names of the player's own files (the settings keys, which dotfile
// managers link elsewhere) pass confineLinks = false and follow links.
std::string HostResolvePath(const std::string& baseDir, const std::string& gameName, bool confineLinks = true);

// Joins a base folder and a game name like HostResolvePath, and reports whether
// the result exists as a regular file.
bool HostFileExists(const std::string& path);
bool HostDirExists(const std::string& path);
// Creates one folder; an existing folder is success.
bool HostMakeDir(const std::string& path);
// Creates a folder and its parents.
bool HostMakeDirs(const std::string& path);

// Opens a file for reading. Only a regular file is opened: a FIFO, device or
// folder in its place would block or mislead the reader, so it is refused
// without waiting. -1 on failure with *err set to the errno (ENOENT: absent;
// EINVAL: not a regular file). The descriptor is blocking and close-on-exec.
int HostOpenRead(const std::string& path, int* err = nullptr);
// The same as a stdio stream ("rb"); null on failure.
FILE* HostOpenReadStream(const std::string& path, int* err = nullptr);
// Reads bytes from offset at of a descriptor from HostOpenRead into out,
// whole; false on an error or when the file ends first.
bool HostReadAt(int fd, void* out, size_t bytes, u64 at);

// Reads a whole file; false when it cannot be opened or read completely, or is
// larger than maxBytes (*err: EFBIG). *err tells an absent file (ENOENT) from
// one that exists but cannot be read.
bool HostReadFile(const std::string& path, std::vector<u8>* out, size_t maxBytes = size_t(1) << 30,
                  int* err = nullptr);

// Writes a file so that a reader sees either the old or the new content, never
// a mix: the data goes to a temporary file in the same folder, is flushed and
// checked, then renamed over the target and the folder flushed. On any
// failure before the rename the old file is left whole, the reason is
// written to standard error and false is returned. Once the new file is in
// place the write has succeeded: a folder that cannot then be flushed is
// reported on standard error only. The
// new file keeps the old one's permissions; a target that is a symbolic link
// is written through to the file it names (the link stays). A temporary file
// left by a killed run is removed by HostRemoveStaleTemporaries, and one
// left beside a link's target by the next write through that link.
bool HostWriteFileAtomic(const std::string& path, const void* data, size_t size);

// The same in two steps, for files that are saved together and should share
// the wait for the disk: each file is staged (written whole to its temporary
// file, every write checked), then all are committed at once (each flushed
// and renamed over its target, each folder flushed once). Every file still
// ends either old or new, whole, on its own. A staged file that is not
// committed must be discarded.
struct HostStagedFile {
  std::string target;     // the file the rename replaces
  std::string temporary;
  int fd = -1;            // open while staged
  bool committed = false;
};
// False (reason on standard error, nothing left behind) when the temporary
// file cannot be written whole.
bool HostStageFile(const std::string& path, const void* data, size_t size, HostStagedFile* out);
// Commits the staged files among count (a file whose staging failed is
// skipped); true when every one of them was staged and now replaces its
// target. Each file's committed says whether it did.
bool HostCommitStagedFiles(HostStagedFile* files, size_t count);
void HostDiscardStagedFile(HostStagedFile* file);
// The files a commit replaced are let go on a helper thread once the new ones
// are safe (their space is freed then); this returns when that is done, and
// when every flush HostWriteReplaceableFile left to the helper is done.
// Staging waits for it by itself.
void HostWaitForReplacedFiles();

// As HostWriteFileAtomic, for a file whose present content is worth nothing
// if a crash takes it (there is none, or it is a placeholder the caller made
// itself): the new file is checked whole and renamed into place at once, so
// that readers see it, and flushed with its folder on the helper thread, off
// the caller's path. A crash before that flush leaves the old file or the new
// one, whole (a file larger than one block takes the ordinary path, since it
// could reach the disk in part). The next staging waits for the flush, so no
// file written later is safe before this one; so does
// HostWaitForReplacedFiles. False (reason on standard error, the old file
// kept) when the file could not be written or renamed; a failed flush is
// reported on standard error only.
bool HostWriteReplaceableFile(const std::string& path, const void* data, size_t size);

// Removes the temporary files HostWriteFileAtomic left in dir when its
// process died mid-write ("<name>.tmp<pid>" of a process that is gone), and
// those left beside the targets of dir's links ("<target>.tmp<pid>" only).
// Returns how many were removed.
int HostRemoveStaleTemporaries(const std::string& dir);

// Lists the plain files of a folder (names only).
std::vector<std::string> HostListDir(const std::string& dir);

// ASCII-only case folding, as the game's name comparisons do.
int HostCompareNoCase(const char* a, const char* b);
