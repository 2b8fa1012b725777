// A clean script engine in a temporary installation folder, with scripts
// assembled from text and the boxes the engine shows captured.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

struct ShownBox {
  u32 type;
  std::string text;  // UTF-8
};

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Assembles text into <dir>/<name>.zsr; fails the test on assembly errors.
  void WriteScript(const std::string& name, const std::string& text);
  // Loads name and runs one frame.
  int Run(u32 now = 1000);
  const std::vector<ShownBox>& Boxes();

  std::string dir_;
};

void ResetScriptEngine();
