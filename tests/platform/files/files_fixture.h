// A temporary installation folder for the file tests: archives and loose
// files are written into it with the asset tool's writers, and it is made
// the installation and current folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/files/arc_writer.h"
#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"
#include "state/user_settings.h"

// Derived fixtures must call this SetUp first, since the write helpers need dir_, and this
// TearDown last, since it deletes the folder.
class InstallFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/kelt-arc-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // Clearing comes before the folder is filled in, so values left by an earlier test don't leak
    // into this one.
    memset(&GameSettings, 0, sizeof GameSettings);
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir_.c_str());
    GameSettings.InstallType = 2;
    SetCurrentFolder(dir_.c_str());
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir_;
    SetCurrentFolder(nullptr);
  }
  // A failed ASSERT returns from this helper alone; the calling test has the failure recorded and
  // runs on.
  void WriteFile(const std::string& name, const std::vector<u8>& bytes) {
    ASSERT_TRUE(HostWriteFileAtomic(dir_ + "/" + name, bytes.data(), bytes.size())) << name;
  }
  void WriteArchive(const std::string& name, const std::vector<ArcInputEntry>& entries) {
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(ArcBuild(entries, &bytes, &error)) << error;
    WriteFile(name, bytes);
  }
  std::string dir_;
};

// A picture with some structure in it: gradients, a disc and noise.
inline std::vector<u8> TestPicturePlanes(u32 w, u32 h, u32 seed = 1) {
  std::vector<u8> p(size_t(w) * h * 3);
  size_t n = size_t(w) * h;
  u32 s = seed;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      s = s * 1103515245u + 12345u;
      u32 noise = (s >> 16) & 7;
      int dx = int(x) - int(w / 2), dy = int(y) - int(h / 2);
      bool disc = dx * dx + dy * dy < int(w * h / 8);
      size_t i = size_t(y) * w + x;
      // x * 255 / w stays below 255, and the noise can carry it past a byte: 254 + 7 is stored as
      // 5.
      p[i] = u8((x * 255 / (w ? w : 1)) + noise);
      p[n + i] = u8(disc ? 200 + noise : (y * 255 / (h ? h : 1)));
      p[2 * n + i] = u8(disc ? 40 : ((x + y) * 3) & 0xFF);
    }
  return p;
}

// EXPECT is used since ASSERT can't return from a function with a result; on failure the caller
// still gets whatever out holds.
inline std::vector<u8> BuildZel(const char* magic, u16 bpp, const std::vector<ZelWriteFrame>& frames) {
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(ZelBuild(magic, bpp, frames, &out, &error)) << error;
  return out;
}

inline ZelWriteFrame Frame24(u32 w, u32 h, u32 seed = 1, i32 x = 0, i32 y = 0, u32 greenKey = 0) {
  return ZelWriteFrame{w, h, x, y, greenKey, TestPicturePlanes(w, h, seed), {}};
}
