#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/host/host_events.h"
#include "platform/host/host_files.h"
#include "platform/host/sjis.h"

namespace {

std::string MakeTree() {
  char tmpl[] = "/tmp/kelt-files-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  HostMakeDirs(dir + "/Data/Sub");
  const char x = 'x';
  EXPECT_TRUE(HostWriteFileAtomic(dir + "/Data/Sub/File.ARC", &x, 1));
  return dir;
}

// Descriptors open once the helper's file work is done.
int OpenFilesOnceSettled() {
  HostWaitForReplacedFiles();
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (d && readdir(d)) ++n;
  if (d) closedir(d);
  return n;
}

TEST(HostResolvePath, CaseInsensitiveAndConfined) {
  std::string base = MakeTree();
  struct Case {
    const char* name;
    const char* expected;  // relative to base; nullptr: refused
  } cases[] = {
      {"data\\sub\\file.arc", "/Data/Sub/File.ARC"},
      {"DATA/SUB/FILE.ARC", "/Data/Sub/File.ARC"},
      {"Data\\Sub\\new.txt", "/Data/Sub/new.txt"},
      {"data\\..\\data\\sub\\file.arc", "/Data/Sub/File.ARC"},
      {"..\\etc\\passwd", nullptr},
      {"data\\..\\..\\x", nullptr},
      {"\\etc\\passwd", nullptr},
      {"/etc/passwd", nullptr},
      {"c:\\x", nullptr},
      {"missing\\file", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string got = HostResolvePath(base, c.name);
    if (c.expected)
      EXPECT_EQ(got, base + c.expected) << c.name;
    else
      EXPECT_EQ(got, "") << c.name;
  }
}

TEST(HostResolvePath, LinksThatLeadOutAreRefused) {
  std::string base = MakeTree();
  char outside[] = "/tmp/kelt-outside-XXXXXX";
  ASSERT_NE(mkdtemp(outside), nullptr);
  ASSERT_EQ(symlink(outside, (base + "/Data/Away").c_str()), 0);
  // Neither an existing name behind the link nor a new file to be made there.
  const char x = 'x';
  ASSERT_TRUE(HostWriteFileAtomic(std::string(outside) + "/there.txt", &x, 1));
  EXPECT_EQ(HostResolvePath(base, "data\\away\\there.txt"), "");
  EXPECT_EQ(HostResolvePath(base, "data\\away\\new.txt"), "");
  EXPECT_EQ(HostResolvePath(base, "data\\away"), "");
  EXPECT_EQ(HostResolvePath(base, "data\\sub\\new.txt"), base + "/Data/Sub/new.txt");
}

TEST(HostWriteFileAtomic, FailedWriteKeepsOldFile) {
  std::string base = MakeTree();
  std::string path = base + "/keep.bin";
  ASSERT_TRUE(HostWriteFileAtomic(path, "old", 3));
  // A target whose folder is gone cannot be written; nothing else changes.
  EXPECT_FALSE(HostWriteFileAtomic(base + "/nofolder/x.bin", "new", 3));
  std::vector<u8> data;
  ASSERT_TRUE(HostReadFile(path, &data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "old");
}

std::string ReadAll(const std::string& path) {
  std::vector<u8> data;
  EXPECT_TRUE(HostReadFile(path, &data)) << path;
  return std::string(data.begin(), data.end());
}

// Whatever sits where a file should be, reading returns at once with a
// reason that tells "absent" from "there but unreadable".
TEST(HostReadFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  std::string base = MakeTree();
  struct Case {
    const char* what;
    bool (*make)(const std::string& path);
    int err;
  } cases[] = {
      {"absent", [](const std::string&) { return true; }, ENOENT},
      {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, EINVAL},
      {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }, EISDIR},
      {"device", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }, EINVAL},
      {"too large", [](const std::string& p) { return HostWriteFileAtomic(p, "0123456789", 10); }, EFBIG},
      {"empty", [](const std::string& p) { return HostWriteFileAtomic(p, "", 0); }, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = base + "/f" + std::to_string(n++);
    ASSERT_TRUE(c.make(path)) << c.what;
    std::vector<u8> data;
    int err = -1;
    EXPECT_EQ(HostReadFile(path, &data, 4, &err), c.err == 0) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_TRUE(data.empty()) << c.what;
    EXPECT_EQ(HostOpenReadStream(path) != nullptr, c.err == 0 || c.err == EFBIG) << c.what;
  }
}

TEST(HostWriteFileAtomic, KeepsPermissionsAndWritesThroughLinks) {
  std::string base = MakeTree();
  std::string file = base + "/private.bin";
  ASSERT_TRUE(HostWriteFileAtomic(file, "a", 1));
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  ASSERT_TRUE(HostWriteFileAtomic(file, "b", 1));
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link (as a dotfile manager makes) stays a link; its target gets the data.
  std::string link = base + "/Data/linked.bin";
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  ASSERT_TRUE(HostWriteFileAtomic(link, "c", 1));
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadAll(file), "c");
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Every way a write can fail leaves the old file whole and no temporary.
TEST(HostWriteFileAtomic, FailuresKeepTheOldFile) {
  HostInstallSignalHandlers();  // a file-size limit must not kill the writer
  std::string base = MakeTree();
  std::string big(1 << 16, 'n');
  struct Case {
    const char* what;
    std::string path;
    rlim_t sizeLimit;
  } cases[] = {
      {"folder in the way", base + "/Data", RLIM_INFINITY},
      {"no folder", base + "/nofolder/x.bin", RLIM_INFINITY},
      {"file size limit (full disk)", base + "/keep.bin", 1024},
  };
  ASSERT_TRUE(HostWriteFileAtomic(base + "/keep.bin", "old", 3));
  for (const Case& c : cases) {
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit lim = old;
    lim.rlim_cur = c.sizeLimit;
    setrlimit(RLIMIT_FSIZE, &lim);
    testing::internal::CaptureStderr();
    bool ok = HostWriteFileAtomic(c.path, big.data(), big.size());
    std::string said = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(said.find("cannot write " + c.path), std::string::npos) << c.what << ": the failure is reported";
  }
  EXPECT_EQ(ReadAll(base + "/keep.bin"), "old");
  EXPECT_TRUE(HostDirExists(base + "/Data"));
  EXPECT_EQ(HostListDir(base), std::vector<std::string>{"keep.bin"});
}

// Files committed together still end each old or new, whole, on its own: one
// that cannot be written does not hold back the other, and a staged file
// that is discarded changes nothing.
TEST(HostWriteFileAtomic, FilesCommittedTogetherEndOldOrNewEachOnItsOwn) {
  HostInstallSignalHandlers();  // a file-size limit must not kill the writer
  std::string base = MakeTree();
  const std::string small = base + "/small.bin", large = base + "/large.bin", kept = base + "/kept.bin";
  for (const std::string& p : {small, large, kept}) ASSERT_TRUE(HostWriteFileAtomic(p, "old", 3));

  HostStagedFile files[3];
  ASSERT_TRUE(HostStageFile(small, "new", 3, &files[0]));
  // The disk fills up on the large file.
  std::string big(1 << 16, 'n');
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit lim = old;
  lim.rlim_cur = 1024;
  setrlimit(RLIMIT_FSIZE, &lim);
  testing::internal::CaptureStderr();
  const bool stagedLarge = HostStageFile(large, big.data(), big.size(), &files[1]);
  testing::internal::GetCapturedStderr();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(stagedLarge);
  EXPECT_FALSE(HostCommitStagedFiles(files, 2));
  EXPECT_TRUE(files[0].committed);
  EXPECT_FALSE(files[1].committed);
  EXPECT_EQ(ReadAll(small), "new");
  EXPECT_EQ(ReadAll(large), "old");

  ASSERT_TRUE(HostStageFile(kept, "new", 3, &files[2]));
  HostDiscardStagedFile(&files[2]);
  EXPECT_EQ(ReadAll(kept), "old");
  std::vector<std::string> left = HostListDir(base);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"kept.bin", "large.bin", "small.bin"})) << "no temporary is left";
}

// Files flushed side by side all land, and the files they replaced are let
// go: a game that kept them would run out of descriptors and disk space.
TEST(HostWriteFileAtomic, FilesCommittedSideBySideLandAndLetGoOfTheOldOnes) {
  std::string base = MakeTree();
  const std::string a = base + "/a.bin", b = base + "/b.bin";
  for (const std::string& p : {a, b}) ASSERT_TRUE(HostWriteFileAtomic(p, "old", 3));
  const int before = OpenFilesOnceSettled();
  for (int round = 0; round < 40; ++round) {
    const std::string text = std::to_string(round);
    HostStagedFile files[2];
    ASSERT_TRUE(HostStageFile(a, ("a" + text).data(), text.size() + 1, &files[0]));
    ASSERT_TRUE(HostStageFile(b, ("b" + text).data(), text.size() + 1, &files[1]));
    ASSERT_TRUE(HostCommitStagedFiles(files, 2));
    ASSERT_TRUE(files[0].committed && files[1].committed);
  }
  EXPECT_EQ(ReadAll(a), "a39");
  EXPECT_EQ(ReadAll(b), "b39");
  EXPECT_EQ(OpenFilesOnceSettled(), before);
}

// A child forked from a process that has committed files commits its own:
// the parent's helper thread is not there to wait for.
TEST(HostWriteFileAtomic, AForkedChildCommitsFilesToo) {
  std::string base = MakeTree();
  const std::string a = base + "/a.bin", b = base + "/b.bin";
  HostStagedFile files[2];
  ASSERT_TRUE(HostWriteFileAtomic(a, "old", 3) && HostWriteFileAtomic(b, "old", 3));
  ASSERT_TRUE(HostStageFile(a, "one", 3, &files[0]) && HostStageFile(b, "one", 3, &files[1]));
  ASSERT_TRUE(HostCommitStagedFiles(files, 2));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // a child that hangs dies, and the parent sees it
    bool ok = HostStageFile(a, "two", 3, &files[0]) && HostStageFile(b, "two", 3, &files[1]) &&
              HostCommitStagedFiles(files, 2);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child hung";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(a), "two");
  EXPECT_EQ(ReadAll(b), "two");
}

// A file that replaces nothing worth keeping is in place as soon as the call
// returns; its flush, left to the helper, ends with its descriptor let go. A
// file too large to reach the disk whole takes the ordinary path, and a
// failure still keeps the old file and says why.
TEST(HostWriteReplaceableFile, IsInPlaceAtOnceAndFlushedBeside) {
  std::string base = MakeTree();
  const int before = OpenFilesOnceSettled();
  const std::string key = base + "/key", big = base + "/big";
  ASSERT_TRUE(HostWriteReplaceableFile(key, "empty", 5));
  EXPECT_EQ(ReadAll(key), "empty");
  ASSERT_TRUE(HostWriteReplaceableFile(key, "values", 6));
  EXPECT_EQ(ReadAll(key), "values");
  const std::string large(3 * 4096, 'L');
  ASSERT_TRUE(HostWriteReplaceableFile(big, large.data(), large.size()));
  EXPECT_EQ(ReadAll(big), large);
  EXPECT_EQ(OpenFilesOnceSettled(), before);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(HostWriteReplaceableFile(base + "/Data", "x", 1));
  EXPECT_FALSE(HostWriteReplaceableFile(base + "/nofolder/key", "x", 1));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cannot write " + base + "/Data"), std::string::npos) << said;
  EXPECT_NE(said.find("cannot write " + base + "/nofolder/key"), std::string::npos) << said;
  EXPECT_TRUE(HostDirExists(base + "/Data"));
  std::vector<std::string> left = HostListDir(base);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"big", "key"})) << "no temporary is left";
}

// A folder the player may write into but not list (mode 0300): the file
// lands whole and is reported as written; only the folder's flush, which
// needs the folder opened for reading, fails, on standard error. The writer
// is a child that has given up root, for which the mode bits hold.
TEST(HostWriteFileAtomic, AFolderThatCannotBeListedStillTakesTheFile) {
  constexpr uid_t kNobody = 65534;
  const std::string base = MakeTree(), dir = base + "/unlisted", err = base + "/stderr";
  ASSERT_TRUE(HostMakeDir(dir));
  ASSERT_TRUE(HostWriteFileAtomic(dir + "/save001", "old", 3));
  ASSERT_EQ(chown(base.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown((dir + "/save001").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0300), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || dup2(fd, 2) < 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    if (opendir(dir.c_str())) _exit(4);  // the mode must bind the writer
    _exit(HostWriteFileAtomic(dir + "/save001", "new", 3) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(err);
  chmod(dir.c_str(), 0700);
  EXPECT_EQ(ReadAll(dir + "/save001"), "new");
  EXPECT_NE(ReadAll(err).find("cannot flush the folder " + dir), std::string::npos) << ReadAll(err);
  EXPECT_EQ(HostListDir(dir), std::vector<std::string>{"save001"});
}

TEST(HostRemoveStaleTemporaries, RemovesOnlyWhatADeadWriterLeft) {
  std::string base = MakeTree();
  // A pid that cannot be running: above the kernel's largest.
  const char* dead = "save000.tmp999999999";
  std::string mine = "save000.tmp" + std::to_string(getpid());
  for (const char* keep : {"save000", "notes.tmp", "a.tmpx1", "x.tmp12a"})
    ASSERT_TRUE(HostWriteFileAtomic(base + "/" + keep, "k", 1));
  ASSERT_TRUE(HostWriteFileAtomic(base + "/" + dead, "d", 1));
  ASSERT_TRUE(HostWriteFileAtomic(base + "/" + mine, "m", 1));
  EXPECT_EQ(HostRemoveStaleTemporaries(base), 1);
  EXPECT_FALSE(HostFileExists(base + "/" + dead));
  EXPECT_TRUE(HostFileExists(base + "/" + mine));
  EXPECT_TRUE(HostFileExists(base + "/save000"));
  EXPECT_TRUE(HostFileExists(base + "/a.tmpx1"));
}

// A save linked into another folder is written beside its target: what a
// killed writer left there goes at the next write through the link and at
// the start-up sweep of the link's folder, and nothing else of that folder.
TEST(HostRemoveStaleTemporaries, ClearsWhatAKilledWriterLeftBesideALinksTarget) {
  const std::string base = MakeTree(), saves = base + "/saves", elsewhere = base + "/elsewhere";
  ASSERT_TRUE(HostMakeDir(saves));
  ASSERT_TRUE(HostMakeDir(elsewhere));
  ASSERT_TRUE(HostWriteFileAtomic(elsewhere + "/save001", "old", 3));
  ASSERT_EQ(symlink((elsewhere + "/save001").c_str(), (saves + "/save001").c_str()), 0);
  // Process 1 always runs: its writer's file is kept.
  const std::string dead = elsewhere + "/save001.tmp999999999", running = elsewhere + "/save001.tmp1";
  const std::vector<std::string> kept = {running, elsewhere + "/notes.tmp999999999",
                                         elsewhere + "/save0011.tmp999999999"};
  for (const std::string& f : kept) ASSERT_TRUE(HostWriteFileAtomic(f, "k", 1));
  // At the next write through the link.
  ASSERT_TRUE(HostWriteFileAtomic(dead, "partial", 7));
  ASSERT_TRUE(HostWriteFileAtomic(saves + "/save001", "new", 3));
  EXPECT_FALSE(HostFileExists(dead));
  // At the start-up sweep of the save folder.
  ASSERT_TRUE(HostWriteFileAtomic(dead, "partial", 7));
  EXPECT_EQ(HostRemoveStaleTemporaries(saves), 1);
  EXPECT_FALSE(HostFileExists(dead));
  for (const std::string& f : kept) EXPECT_TRUE(HostFileExists(f)) << f;
  EXPECT_EQ(ReadAll(elsewhere + "/save001"), "new");
}

TEST(Sjis, CopyCutsOnCharacterBoundary) {
  // "あい" is 82 A0 82 A2 in CP932; a 4-byte buffer holds one character and the NUL.
  const char text[] = "\x82\xa0\x82\xa2";
  char buf[4];
  EXPECT_EQ(SjisCopyBounded(buf, sizeof buf, text), 2u);
  EXPECT_STREQ(buf, "\x82\xa0");
  EXPECT_EQ(SjisToUtf8(text), "\xe3\x81\x82\xe3\x81\x84");
  EXPECT_EQ(Utf8ToSjis("\xe3\x81\x82\xe3\x81\x84"), text);
  // A trail byte of 0x5C is not a backslash: "ソ" is 83 5C.
  EXPECT_EQ(SjisToUtf8("\x83\x5c"), "\xe3\x82\xbd");
}

}  // namespace
