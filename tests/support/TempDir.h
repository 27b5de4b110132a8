// Temporary folders for tests.
//
// Every test program runs inside a private scratch folder: the test main
// points TMPDIR, XDG_DATA_HOME and HOME into it before any test starts, so
// no test touches the real home folder, and removes it when the program
// ends. TempDirTest gives each test a fresh folder of its own beneath that.
#ifndef TESTS_SUPPORT_TEMPDIR_H_
#define TESTS_SUPPORT_TEMPDIR_H_

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace testsupport {

// A folder that exists for the lifetime of the object, removed with all it holds.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Fixture: a fresh folder per test, with TMPDIR and XDG_DATA_HOME pointed at
// subfolders "tmp" and "data" of it for the test's duration.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& dir() const { return dir_->path(); }
  std::filesystem::path DataHome() const { return dir() / "data"; }
  std::filesystem::path TmpDir() const { return dir() / "tmp"; }

 private:
  std::unique_ptr<ScopedTempDir> dir_;
  std::string saved_tmpdir_;
  std::string saved_data_home_;
};

// Whole-file helpers for fixtures and checks.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// The project's source folder, for tests that run outside tools over fixtures.
std::filesystem::path SourceDir();

// Runs a shell command; returns its exit status, and its output in *out when given.
int RunCommand(const std::string& command, std::string* out = nullptr);

}  // namespace testsupport

#endif  // TESTS_SUPPORT_TEMPDIR_H_
