// ARC archives: entries grouped by extension, each group's table sorted by
// name so that an entry is found by halving. The reader hands out an open
// file positioned at the entry's data plus the entry's size.
#pragma once
#include <cstdio>
#include <string>

#include "platform/host/kelt_types.h"

constexpr u32 kArcGroupRecordBytes = 12;  // extension[4], entry count, table offset
constexpr u32 kArcEntryBytes = 21;        // name[13], size, offset
constexpr u32 kArcNameField = 13;
constexpr u32 kArcExtField = 4;

// An open entry. The owner closes it with ArcCloseEntry.
struct ArcStream {
  u32 size;     // bytes of the entry's data (a loose file: its length)
  FILE* file;   // positioned at the first data byte; null when nothing is open
  u64 start;    // file position of the first data byte
};

// The folder that loose files and ArcOpenEntry without a folder are relative
// to: the installation folder, set by the game start-up. Until it is set the
// process's working folder stands in.
void SetCurrentFolder(const char* folder);
std::string GetCurrentFolder();

// Opens an entry of archive (null or empty: the entry name as a loose file of
// the current folder) in folder (null: the current folder). Returns out; its
// file is null when the archive or entry is missing or the archive is damaged.
ArcStream* ArcOpenEntry(const char* archive, ArcStream* out, const char* entryName, const char* folder);
void ArcCloseEntry(ArcStream* stream);

// Opens an entry of an archive in the installation folder (useInstallDir) or
// the second data folder. Returns the file at the entry's data, or null. The
// caller closes it.
FILE* OpenInstalledArchiveEntry(const char* archive, const char* entryName, u32* size, int useInstallDir);

// Opens an archive entry as an ArcStream in the installation folder or the
// second data folder; a null or empty archive opens a loose file of the current
// folder. The readers of pictures, masks and ".fil" files all open this way.
int OpenLoaderEntry(const char* archive, const char* entryName, ArcStream* out);

// Orders two entry keys ("NAME.EXT") as the tables are sorted: letters a-z
// folded to A-Z, bytes compared as signed 8-bit values, the shorter first.
int ArcCompareKeys(const char* a, size_t aLen, const char* b, size_t bLen);

// Looks an entry up in an open archive file of fileSize bytes. Returns 1 and
// the entry's size and absolute offset, or 0 when it is missing or the archive
// contradicts itself (a table or entry beyond the end of the file).
int ArcFindEntry(FILE* archive, u64 fileSize, const char* entryName, u32* size, u32* offset);

// Reads n bytes at offset of an open entry; 0 when that would leave the entry
// or the read comes up short.
int ArcReadAt(ArcStream* stream, u64 offset, void* buffer, size_t n);
