#include "platform/host/host_keystore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/host/host_files.h"
#include "platform/host/host_system.h"
#include "platform/host/sjis.h"

struct HostKeyValue {
  std::string name;
  u32 type;
  std::vector<u8> data;
  bool changed;
  // A string's text as the file holds it (UTF-8, escapes undone, no
  // conversion): what a native path is read from. native: set as a path, so
  // written from this text rather than from the Shift-JIS bytes.
  std::string text;
  bool hasText = false;
  bool native = false;
};

struct HostKey {
  std::string path;
  std::vector<HostKeyValue> values;
  std::unordered_map<std::string, size_t> byName;  // folded name -> index in values
};

namespace {

constexpr size_t kMaxKeyFileBytes = 16u << 20;

// Splits a key path into components; false for an empty, "." or ".." one.
bool SplitKeyPath(const std::string& keyPath, std::vector<std::string>* parts) {
  std::string cur;
  for (size_t i = 0; i <= keyPath.size(); ++i) {
    if (i == keyPath.size() || keyPath[i] == '\\' || keyPath[i] == '/') {
      if (cur.empty() || cur == "." || cur == "..") return false;
      parts->push_back(cur);
      cur.clear();
    } else {
      cur += keyPath[i];
    }
  }
  return !parts->empty();
}

// Resolves the key's file, matching existing folders ignoring case; with
// makeDirs the missing folders are created on the way.
std::string ResolveKeyFile(const std::string& keyPath, bool makeDirs) {
  std::vector<std::string> parts;
  if (!SplitKeyPath(keyPath, &parts)) return "";
  std::string cur = HostConfigDir();
  if (makeDirs && !HostMakeDirs(cur)) return "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!HostDirExists(cur)) {
      // A folder on the way is missing (and not to be made): the file would
      // be here, with the spelling given.
      cur += "/" + parts[i];
      continue;
    }
    std::string next = HostResolvePath(cur, parts[i], false);
    if (next.empty()) return "";
    if (makeDirs && i + 1 < parts.size() && !HostDirExists(next) && !HostMakeDir(next)) return "";
    cur = next;
  }
  return cur;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendHexByte(std::string* out, u8 b) {
  static const char kHex[] = "0123456789abcdef";
  *out += kHex[b >> 4];
  *out += kHex[b & 15];
}

void AppendEscapedByte(std::string* out, u8 b, bool inName) {
  switch (b) {
    case '\\': *out += "\\\\"; return;
    case '\n': *out += "\\n"; return;
    case '\r': *out += "\\r"; return;
    case '\t': *out += "\\t"; return;
    case 0: *out += "\\0"; return;
    default: break;
  }
  if (b < 0x20 || b == 0x7f || b >= 0x80 || (inName && b == '=')) {
    *out += "\\x";
    AppendHexByte(out, b);
  } else {
    *out += char(b);
  }
}

// Shift-JIS bytes to the file's escaped UTF-8 text. Characters that survive
// the trip to UTF-8 and back unchanged are written as UTF-8 so that the file
// reads naturally; every other byte is escaped, and in a name also "=".
std::string EscapeText(const u8* p, size_t n, bool inName) {
  std::string out;
  size_t i = 0;
  while (i < n) {
    u8 c = p[i];
    if (c < 0x80) {
      AppendEscapedByte(&out, c, inName);
      ++i;
      continue;
    }
    size_t len = (SjisIsLead(c) && i + 1 < n && SjisIsTrail(p[i + 1])) ? 2 : 1;
    std::string ch(reinterpret_cast<const char*>(p + i), len);
    std::string utf8 = (len == 2 || (c >= 0xA1 && c <= 0xDF)) ? SjisToUtf8(ch) : std::string();
    if (!utf8.empty() && Utf8ToSjis(utf8) == ch) {
      out += utf8;
    } else {
      for (size_t k = 0; k < len; ++k) AppendEscapedByte(&out, p[i + k], inName);
    }
    i += len;
  }
  return out;
}

// The reverse of EscapeText. False on a broken escape. Without toSjis the
// text stays as it is (a native path).
bool UnescapeText(const std::string& text, std::string* out, bool toSjis = true) {
  std::string run;  // UTF-8 waiting to be converted
  auto flush = [&]() {
    if (!run.empty()) *out += toSjis ? Utf8ToSjis(run) : run;
    run.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      run += text[i];
      continue;
    }
    if (++i >= text.size()) return false;
    flush();
    switch (text[i]) {
      case '\\': *out += '\\'; break;
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      case 't': *out += '\t'; break;
      case '0': *out += '\0'; break;
      case 'x': {
        if (i + 2 >= text.size()) return false;
        int hi = HexDigit(text[i + 1]);
        int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        *out += char(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  flush();
  return true;
}

bool ParseHexBytes(const std::string& s, std::vector<u8>* out) {
  int hi = -1;
  for (char c : s) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (hi >= 0) return false;
      continue;
    }
    int d = HexDigit(c);
    if (d < 0) return false;
    if (hi < 0) {
      hi = d;
    } else {
      out->push_back(u8(hi * 16 + d));
      hi = -1;
    }
  }
  return hi < 0;
}

bool ParseU32(const std::string& s, u32* out) {
  if (s.empty()) return false;
  const char* p = s.c_str();
  int base = 10;
  if (s.size() > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  if (HexDigit(*p) < 0 || (base == 10 && (*p < '0' || *p > '9'))) return false;
  char* end = nullptr;
  unsigned long long v = strtoull(p, &end, base);
  if (*end != 0 || v > 0xFFFFFFFFull) return false;
  *out = u32(v);
  return true;
}

// One line of the file; false for a line that holds no value.
bool ParseLine(const std::string& line, HostKeyValue* v) {
  size_t eq = line.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  std::string name;
  if (!UnescapeText(line.substr(0, eq), &name) || name.empty() || name.find('\0') != std::string::npos) return false;
  std::string rest = line.substr(eq + 1);
  v->name = name;
  v->changed = false;
  v->data.clear();
  if (rest.compare(0, 6, "dword:") == 0) {
    u32 x;
    if (!ParseU32(rest.substr(6), &x)) return false;
    v->type = kKeyTypeDword;
    for (int i = 0; i < 4; ++i) v->data.push_back(u8(x >> (8 * i)));
    return true;
  }
  if (rest.compare(0, 4, "hex:") == 0) {
    v->type = kKeyTypeBinary;
    return ParseHexBytes(rest.substr(4), &v->data);
  }
  if (rest.compare(0, 4, "str:") == 0) {
    std::string bytes;
    if (!UnescapeText(rest.substr(4), &bytes)) return false;
    UnescapeText(rest.substr(4), &v->text, false);
    v->hasText = true;
    v->type = kKeyTypeString;
    v->data.assign(bytes.begin(), bytes.end());
    v->data.push_back(0);
    return true;
  }
  if (rest.compare(0, 4, "hex(") == 0) {
    size_t close = rest.find("):");
    if (close == std::string::npos) return false;
    u32 type;
    if (!ParseU32(rest.substr(4, close - 4), &type)) return false;
    v->type = type;
    return ParseHexBytes(rest.substr(close + 2), &v->data);
  }
  return false;
}

// Length of the valid UTF-8 sequence at p (1-4), 0 when there is none.
size_t Utf8SequenceAt(const u8* p, size_t n) {
  size_t len = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 && p[0] <= 0xDF ? 2 : 0;
  if (p[0] >= 0xF5 || len == 0 || len > n) return 0;
  for (size_t k = 1; k < len; ++k)
    if ((p[k] & 0xC0) != 0x80) return 0;
  return len;
}

// A native text (a path) for the file: UTF-8 kept as it is, other bytes escaped.
std::string EscapeNative(const std::string& s) {
  std::string out;
  const u8* p = reinterpret_cast<const u8*>(s.data());
  for (size_t i = 0; i < s.size();) {
    size_t len = p[i] >= 0x80 ? Utf8SequenceAt(p + i, s.size() - i) : 0;
    if (len) {
      out.append(s, i, len);
      i += len;
    } else {
      AppendEscapedByte(&out, p[i++], false);
    }
  }
  return out;
}

std::string FormatValue(const HostKeyValue& v) {
  std::string line = EscapeText(reinterpret_cast<const u8*>(v.name.data()), v.name.size(), true);
  line += '=';
  if (v.native) {
    line += "str:" + EscapeNative(v.text);
  } else if (v.type == kKeyTypeDword && v.data.size() == 4) {
    u32 x = u32(v.data[0]) | u32(v.data[1]) << 8 | u32(v.data[2]) << 16 | u32(v.data[3]) << 24;
    line += "dword:" + std::to_string(x);
  } else if (v.type == kKeyTypeString && !v.data.empty() && v.data.back() == 0) {
    line += "str:" + EscapeText(v.data.data(), v.data.size() - 1, false);
  } else {
    line += (v.type == kKeyTypeBinary) ? std::string("hex:") : "hex(" + std::to_string(v.type) + "):";
    for (u8 b : v.data) AppendHexByte(&line, b);
  }
  line += '\n';
  return line;
}

std::string FormatKeyFile(const std::vector<HostKeyValue>& values) {
  std::string text =
      "; Keltivane settings. One value a line: name=dword:<number>, name=hex:<bytes>,\n"
      "; name=str:<text> (escapes \\\\ \\n \\r \\t \\0 \\xHH), name=hex(<type>):<bytes>.\n";
  for (const HostKeyValue& v : values) text += FormatValue(v);
  return text;
}

std::string FoldName(const std::string& name) {
  std::string f = name;
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return f;
}

// A key file as lines, each kept with its own bytes so that a rewrite changes
// only the lines of the values that changed. Values are found through the map
// (a file of many values must not make every lookup walk them all).
struct KeyFile {
  std::vector<std::string> lines;                  // each with its line end, if it had one
  std::vector<HostKeyValue> values;
  std::vector<size_t> valueLine;                   // per value: the line that holds it
  std::unordered_map<std::string, size_t> byName;  // folded name -> value index
  std::vector<size_t> badLines;                    // 1-based numbers of lines that hold no value
};

void AddValue(KeyFile* f, const HostKeyValue& v, size_t line) {
  auto it = f->byName.find(FoldName(v.name));
  if (it != f->byName.end()) {
    // The last line of a name counts, as it always did.
    f->values[it->second] = v;
    f->valueLine[it->second] = line;
    return;
  }
  f->byName.emplace(FoldName(v.name), f->values.size());
  f->values.push_back(v);
  f->valueLine.push_back(line);
}

const char kUtf8Bom[] = "\xEF\xBB\xBF";

void ParseKeyFile(const std::vector<u8>& bytes, KeyFile* f) {
  std::string text(bytes.begin(), bytes.end());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    f->lines.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  for (size_t i = 0; i < f->lines.size(); ++i) {
    std::string line = f->lines[i];
    // An editor's byte-order mark is not part of the first name.
    if (i == 0 && line.compare(0, 3, kUtf8Bom) == 0) line.erase(0, 3);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    HostKeyValue v;
    if (!ParseLine(line, &v)) {
      f->badLines.push_back(i + 1);  // kept as it is; the rest still counts
      continue;
    }
    AddValue(f, v, i);
  }
}

// The file's text with the changed values laid over it: their own lines are
// replaced, new ones appended, and every other line stays byte for byte.
std::string MergeKeyFile(KeyFile* file, const std::vector<HostKeyValue>& changed) {
  if (file->lines.empty()) file->lines.push_back(FormatKeyFile({}));
  for (const HostKeyValue& v : changed) {
    auto it = file->byName.find(FoldName(v.name));
    if (it != file->byName.end()) {
      file->lines[file->valueLine[it->second]] = FormatValue(v);
      continue;
    }
    std::string& last = file->lines.back();
    if (!last.empty() && last.back() != '\n') last += '\n';
    file->lines.push_back(FormatValue(v));
  }
  std::string text;
  for (const std::string& l : file->lines) text += l;
  return text;
}

HostKeyValue* FindValue(HostKey* key, const char* name) {
  auto it = key->byName.find(FoldName(name));
  return it == key->byName.end() ? nullptr : &key->values[it->second];
}

}  // namespace

std::string HostKeyFilePath(const std::string& keyPath) { return ResolveKeyFile(keyPath, false); }

HostKey* HostOpenKey(const std::string& keyPath, bool create) {
  std::string path = ResolveKeyFile(keyPath, create);
  if (path.empty() || HostDirExists(path)) return nullptr;
  std::vector<u8> bytes;
  int err = 0;
  if (!HostReadFile(path, &bytes, kMaxKeyFileBytes, &err)) {
    // Only a key that is truly absent is made; one that is there but cannot
    // be read is the player's and is left alone.
    if (err != ENOENT || !create) {
      if (err != ENOENT) fprintf(stderr, "keltivane: cannot read the settings key %s (%s)\n", path.c_str(), strerror(err));
      return nullptr;
    }
    // A new key replaces nothing: it need not reach the disk before the
    // game goes on.
    std::string empty = FormatKeyFile({});
    if (!HostWriteReplaceableFile(path, empty.data(), empty.size())) return nullptr;
    bytes.assign(empty.begin(), empty.end());
  }
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) HostRemoveStaleTemporaries(path.substr(0, slash));
  KeyFile file;
  ParseKeyFile(bytes, &file);
  for (size_t line : file.badLines)
    fprintf(stderr, "keltivane: %s line %zu cannot be read; it is ignored and kept as it is\n", path.c_str(), line);
  HostKey* key = new HostKey;
  key->path = path;
  key->values = std::move(file.values);
  key->byName = std::move(file.byName);
  return key;
}

bool HostCloseKey(HostKey* key) {
  if (!key) return false;
  bool ok = true;
  std::vector<HostKeyValue> changed;
  for (const HostKeyValue& v : key->values)
    if (v.changed) changed.push_back(v);
  if (!changed.empty()) {
    // Another open key may have written meanwhile: keep its values and lay
    // only this key's changes over the file as it is now.
    KeyFile file;
    std::vector<u8> bytes;
    int err = 0;
    if (!HostReadFile(key->path, &bytes, kMaxKeyFileBytes, &err) && err != ENOENT) {
      // What cannot be read cannot be merged: it is not replaced either.
      fprintf(stderr, "keltivane: cannot read the settings key %s (%s); it is not rewritten\n", key->path.c_str(),
              strerror(err));
      ok = false;
    } else {
      const std::string before(bytes.begin(), bytes.end());
      ParseKeyFile(bytes, &file);
      std::string text = MergeKeyFile(&file, changed);
      // Values set to what they already were leave the file alone. A key
      // that is absent, or still the empty one a first open made, holds
      // nothing a crash could take, so its flush waits for no one.
      if (text != before)
        ok = err == ENOENT || before == FormatKeyFile({}) ? HostWriteReplaceableFile(key->path, text.data(), text.size())
                                                          : HostWriteFileAtomic(key->path, text.data(), text.size());
    }
  }
  delete key;
  return ok;
}

bool HostQueryValue(HostKey* key, const char* name, u32* type, std::vector<u8>* data) {
  if (!key || !name) return false;
  const HostKeyValue* v = FindValue(key, name);
  if (!v) return false;
  if (type) *type = v->type;
  if (data) *data = v->data;
  return true;
}

bool HostQueryPathValue(HostKey* key, const char* name, std::string* path) {
  if (!key || !name) return false;
  const HostKeyValue* v = FindValue(key, name);
  if (!v || v->type != kKeyTypeString) return false;
  if (v->hasText || v->native) {
    *path = v->text;
  } else {
    // Set as Shift-JIS bytes by this run: up to the NUL, as UTF-8.
    std::string sjis(v->data.begin(), v->data.end());
    *path = SjisToUtf8(sjis.substr(0, sjis.find('\0')));
  }
  return path->find('\0') == std::string::npos;
}

bool HostSetPathValue(HostKey* key, const char* name, const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  if (!HostSetValue(key, name, kKeyTypeString, path.c_str(), path.size() + 1)) return false;
  HostKeyValue* v = FindValue(key, name);
  v->text = path;
  v->native = true;
  return true;
}

bool HostSetValue(HostKey* key, const char* name, u32 type, const void* data, size_t size) {
  if (!key || !name || !name[0] || (size && !data)) return false;
  if (type == kKeyTypeDword && size != 4) return false;
  HostKeyValue* v = FindValue(key, name);
  if (!v) {
    key->byName.emplace(FoldName(name), key->values.size());
    key->values.push_back(HostKeyValue{name, type, {}, false});
    v = &key->values.back();
  }
  v->type = type;
  const u8* p = static_cast<const u8*>(data);
  v->data.assign(p, p + size);
  v->changed = true;
  v->hasText = v->native = false;
  return true;
}
