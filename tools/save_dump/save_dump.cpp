// kelt-save-dump: what a slot save holds, block by block, and whether the
// game would load it. The checks are the game's own load checks, so this
// program links the game; the asset tool stays on the file formats alone.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/host/host_files.h"
#include "platform/host/sjis.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "screens/save_layout.h"
#include "state/user_settings_data.h"

namespace {

int SaveDump(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    fprintf(stderr, "usage: kelt-save-dump SAVEFILE [GAMEFOLDER]\n"
                    "  GAMEFOLDER: where the game's scripts are (default: the current folder)\n");
    return 2;
  }
  // The scripts are looked for as the game looks for them: loose in its
  // folder, then in its script archives.
  const std::string folder = args.size() == 2 ? args[1] : ".";
  if (folder.size() >= sizeof GameSettings.InstallDir) {
    fprintf(stderr, "save-dump: the game folder's name is too long\n");
    return 2;
  }
  std::snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", folder.c_str());
  std::snprintf(GameSettings.InstallSrc, sizeof GameSettings.InstallSrc, "%s", folder.c_str());
  SetCurrentFolder(folder.c_str());
  std::vector<u8> file;
  if (!HostReadFile(args[0], &file, kSaveFileMaxBytes)) {
    fprintf(stderr, "save-dump: cannot read %s (missing, unreadable or too large for a save)\n", args[0].c_str());
    return 1;
  }
  size_t thumbnail = 0;
  if (const char* why = LocateSaveBody(file.data(), file.size(), &thumbnail)) {
    fprintf(stderr, "save-dump: %s: %s (%zu bytes)\n", args[0].c_str(), why, file.size());
    return 1;
  }
  const u8* body = file.data() + thumbnail;
  printf("file        %zu bytes\n", file.size());
  if (thumbnail)
    printf("thumbnail   %zu bytes (%ux%u, %zu compressed)\n", thumbnail, kThumbnailWidth, kThumbnailHeight,
           thumbnail - kThumbnailHeadBytes);
  else
    printf("thumbnail   none\n");
  char name[kSavedScriptNameBytes + 1] = {};
  std::memcpy(name, SaveBodyScriptName(body), kSavedScriptNameBytes);
  printf("stamp       %u\n", SaveBodyStamp(body));
  printf("script      %s at %u\n", SjisToUtf8(name).c_str(), SaveBodyScriptOffset(body));
  const SaveBlock* title = FindSaveBlock("ChapterTitle");
  std::string chapter(reinterpret_cast<const char*>(body + title->offset), kSaveChapterTitleBytes);
  chapter.resize(strnlen(chapter.c_str(), chapter.size()));
  printf("chapter     %s\n\n", SjisToUtf8(chapter).c_str());

  printf("%-20s %9s %9s  %s\n", "block", "offset", "size", "content");
  int bad = 0;
  for (int i = 0; i < kSaveBlockCount; ++i) {
    const SaveBlock& b = kSaveBlocks[i];
    size_t used = 0;
    for (u32 k = 0; k < b.size; ++k) used += body[b.offset + k] != 0;
    const char* why = b.check ? b.check(body + b.offset) : nullptr;
    printf("%-20s %9u %9u  %s", b.name, b.offset, b.size, used ? "" : "zeros");
    if (used) printf("%zu non-zero bytes", used);
    if (why) {
      printf("  REFUSED: %s", why);
      ++bad;
    }
    printf("\n");
  }
  // Then the rest of the load's own check: the script it names and the
  // position in it.
  std::vector<u8> script;
  u32 fromPatch = 0;
  const char* why = CheckSaveFile(file, &thumbnail, &script, &fromPatch);
  if (why && !bad) {
    printf("\nREFUSED: %s\n", why);
    ++bad;
  }
  if (bad) printf("\nthe game would refuse this save\n");
  return bad ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) { return SaveDump(std::vector<std::string>(argv + 1, argv + argc)); }
