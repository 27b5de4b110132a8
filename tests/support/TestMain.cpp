// Test main shared by every test program: a private scratch folder stands in
// for TMPDIR, XDG_DATA_HOME and HOME for the whole run.
#include <stdlib.h>

#include <memory>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto scratch = std::make_unique<testsupport::ScopedTempDir>();
  auto tmp = scratch->path() / "tmp";
  auto data = scratch->path() / "data";
  auto home = scratch->path() / "home";
  std::filesystem::create_directories(tmp);
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(home);
  setenv("TMPDIR", tmp.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  int rc = RUN_ALL_TESTS();
  scratch.reset();
  return rc;
}
