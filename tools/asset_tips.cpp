// "tips-build OUT SOURCE": the glossary database "tips.dat" from a UTF-8 text.
//   keyword <id> <name>     a keyword (id 0-256) and its name
//   page <text>             one page of the keyword above (markup allowed)
//   group <n> <id> ...      category n (0-9) lists these keywords in this order
// Blank lines and lines starting with "#" are skipped.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/sjis.h"
#include "screens/tips_file.h"
#include "tools/asset_command.h"

namespace {

// Text the game can show: every character has a Shift-JIS form.
bool ToSjis(const std::string& utf8, std::string* out) {
  *out = Utf8ToSjis(utf8);
  return SjisToUtf8(*out) == utf8;
}

std::string Rest(std::istringstream& words) {
  std::string rest;
  std::getline(words, rest);
  const size_t from = rest.find_first_not_of(' ');
  return from == std::string::npos ? std::string() : rest.substr(from);
}

int TipsBuild(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    fprintf(stderr, "usage: kelt-asset tips-build <out tips.dat> <source.txt>\n");
    return 2;
  }
  std::ifstream in(args[1]);
  if (!in) {
    fprintf(stderr, "tips-build: cannot read %s: %s\n", args[1].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  std::vector<TipsKeyword> keywords;
  std::vector<u32> groups[kTipGroups];
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    auto fail = [&](const char* why) {
      fprintf(stderr, "tips-build: %s:%d: %s\n", args[1].c_str(), lineNo, why);
      return 1;
    };
    std::string word, text;
    long n = 0;
    if (kind == "keyword") {
      if (!(words >> word) || !ParseStrictInt(word, 0, kKeywordCount - 1, &n))
        return fail("expected \"keyword <id 0-256> <name>\"");
      if (!ToSjis(Rest(words), &text) || text.empty()) return fail("the name is empty or has no Shift-JIS form");
      keywords.push_back({u32(n), text, {}});
    } else if (kind == "page") {
      if (keywords.empty()) return fail("a page before any keyword");
      if (!ToSjis(Rest(words), &text)) return fail("the page has no Shift-JIS form");
      if (text.size() >= 1024) return fail("the page is longer than 1023 bytes");
      keywords.back().pages.push_back(text);
    } else if (kind == "group") {
      if (!(words >> word) || !ParseStrictInt(word, 0, kTipGroups - 1, &n)) return fail("expected \"group <0-9> <id>...\"");
      const int g = int(n);
      while (words >> word) {
        if (!ParseStrictInt(word, 0, kKeywordCount - 1, &n)) return fail("a keyword id is not 0-256");
        groups[g].push_back(u32(n));
      }
    } else {
      return fail("expected keyword, page or group");
    }
  }
  std::vector<u8> out;
  std::string error;
  if (!BuildTips(keywords, groups, &out, &error)) {
    fprintf(stderr, "tips-build: %s\n", error.c_str());
    return 1;
  }
  if (!HostWriteFileAtomic(args[0], out.data(), out.size())) {
    fprintf(stderr, "tips-build: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}

}  // namespace

KELT_ASSET_COMMAND("tips-build", "OUT SOURCE  the glossary database from a text of keywords, pages and groups",
                   TipsBuild);
