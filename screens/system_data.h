// The system data file: what belongs to the player rather than to one save
// (total play time, the global script variables, the read marks of every
// message and choice, the per-scene first-read counters, the keyword flags).
// One file "save000" in the save folder, read once by the start-up and
// written by every slot save and by the shut-down.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/kelt_types.h"
#include "script/vm/read_marks.h"  // the read marks and counters the file keeps


// Layout, little-endian, no header.
constexpr size_t kSystemDataPlayTimeAt = 0;
constexpr size_t kSystemDataVariablesAt = 4;       // 2,000 u16: variables 1000-2999
constexpr size_t kSystemDataReadFlagsAt = 4004;
constexpr size_t kSystemDataMessageCountsAt = 1004004;
constexpr size_t kSystemDataChoiceCountsAt = 1008004;
constexpr size_t kSystemDataKeywordsAt = 1012004;  // 257 bytes
constexpr size_t kSystemDataBytes = 1012261;

// 1 when read; 0 when the file is missing (the first run) or cannot be read,
// leaving the globals as they were. A file that exists but cannot be read
// (permissions, an I/O error, not a regular file) is reported on standard
// error and marked, so that it is never overwritten by the cleared globals.
int ReadSystemData();
// 1 when written whole (or when the file already held these bytes); 0 when
// the save folder is unknown or the write failed, in which case the old file
// is left as it was. A file that could not
// be read at start-up is first kept aside as "save000.bak"; when even that
// fails nothing is written.
int WriteSystemData();
// The first step of WriteSystemData, for a save that commits the file
// together with its slot file (HostCommitStagedFiles): 1 when staged; 2 when
// the file already holds these very bytes (read or written by this run and
// not touched since), so that nothing is staged; 0 on failure.
int StageSystemData(HostStagedFile* out);
// The last step, after HostCommitStagedFiles: what the file now holds.
void SystemDataCommitted(const HostStagedFile& file);
// Set by ReadSystemData when the file exists but could not be read; cleared
// once it has been kept aside.
extern int SystemDataUnreadable;

// The file's bytes from the globals, and back. A short file fills only the
// fields it holds whole; bytes past the layout are ignored.
std::vector<u8> EncodeSystemData();
void DecodeSystemData(const u8* data, size_t size);
