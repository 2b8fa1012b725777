// The per-user key store that holds the game's two settings keys. A key is a
// path such as "software\Vantrel\Keltivane"; it lives as one text file under
// the user's config folder with "\" turned into "/"
// (~/.config/software/Vantrel/Keltivane). Key and value names are matched
// ignoring ASCII case. Each line of the file is one value:
//
//   name=dword:<decimal or 0x hex>    a 32-bit number
//   name=hex:<hex bytes>              raw bytes ("0a 0b" or "0a0b")
//   name=str:<text>                   a string; the stored bytes are the text in
//                                     Shift-JIS followed by one NUL
//   name=hex(<type>):<hex bytes>      anything else: the type number and the bytes
//
// The file is UTF-8. In names and strings "\\" is a backslash, "\n", "\r",
// "\t" and "\0" are those bytes, and "\xHH" is one raw byte (for Shift-JIS
// bytes that have no UTF-8 form). Lines starting with ";" or "#" are comments.
// A UTF-8 byte-order mark at the start is skipped. A line that holds no value
// is reported on standard error when the key opens and otherwise ignored.
// Writing the key replaces only the lines of the values it changed (and adds
// new ones at the end): every other line, comments and unreadable lines
// included, stays as it was, byte for byte.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

// Value types, numbered as the settings code expects them.
constexpr u32 kKeyTypeString = 1;
constexpr u32 kKeyTypeBinary = 3;
constexpr u32 kKeyTypeDword = 4;

// An open key. Reads see the file as it was when the key was opened plus the
// key's own writes; writes are kept until HostCloseKey.
struct HostKey;

// Opens the key. A missing key gives null unless create is set, in which case
// it is made (folders and an empty file) first. Null also for a path with an
// empty, "." or ".." component, or when the file cannot be read.
HostKey* HostOpenKey(const std::string& keyPath, bool create);

// Writes the key's changed values, merged over the file as it is now, with one
// atomic replace (the old file stays whole when that fails), and frees the
// key; a file that would come out byte for byte the same is not written.
// Returns false when the write failed; the key is freed in any case.
bool HostCloseKey(HostKey* key);

// The stored type and bytes of a value; false when the key has no such value.
bool HostQueryValue(HostKey* key, const char* name, u32* type, std::vector<u8>* data);

// Folder paths (where the game is installed) are native file names, UTF-8,
// not game text: they are read and written as the file's text, without the
// Shift-JIS conversion of other strings. False when the value is not a
// string or holds a NUL.
bool HostQueryPathValue(HostKey* key, const char* name, std::string* path);
bool HostSetPathValue(HostKey* key, const char* name, const std::string& path);

// Sets a value (added when new). A DWORD value must be 4 bytes.
bool HostSetValue(HostKey* key, const char* name, u32 type, const void* data, size_t size);

// The file that holds a key (which may not exist yet); "" for an invalid path.
std::string HostKeyFilePath(const std::string& keyPath);
