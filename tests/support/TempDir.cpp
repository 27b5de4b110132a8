/*
 * Makes and removes scratch folders, repoints two environment variables around each test, and
 * offers whole-file and shell helpers. The ScopedTempDir constructor reads TMPDIR, so folders
 * nest: the one a fixture makes in SetUp lies beneath the folder TMPDIR names at that moment, and
 * one made inside the test lies beneath the fixture's "tmp". Failures to create, read or write
 * throw, while removal ignores errors.
 */
#include "tests/support/TempDir.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

std::string GetEnv(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

// GetEnv gives "" for an unset variable, so an empty saved value is put back by unsetting.
void RestoreEnv(const char* name, const std::string& value) {
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  std::string base = GetEnv("TMPDIR");
  if (base.empty()) base = "/tmp";
  std::filesystem::create_directories(base);
  // mkdtemp replaces the six X's in place, so afterwards pattern holds the real folder name.
  std::string pattern = base + "/zebtest-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed under " + base);
  }
  path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
  // The error_code overloads keep filesystem errors from throwing out of the destructor.
  std::error_code ec;
  // Tests may leave read-only files and folders behind; make them removable.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // permissions() follows links, so without this check a link would change the mode of its
    // target, perhaps outside the folder.
    if (!it->is_symlink()) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

void TempDirTest::SetUp() {
  dir_ = std::make_unique<ScopedTempDir>();
  saved_tmpdir_ = GetEnv("TMPDIR");
  saved_data_home_ = GetEnv("XDG_DATA_HOME");
  std::filesystem::create_directories(TmpDir());
  std::filesystem::create_directories(DataHome());
  setenv("TMPDIR", TmpDir().c_str(), 1);
  setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
}

void TempDirTest::TearDown() {
  RestoreEnv("TMPDIR", saved_tmpdir_);
  RestoreEnv("XDG_DATA_HOME", saved_data_home_);
  dir_.reset();
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path SourceDir() {
  std::string dir = GetEnv("ZEB_SOURCE_DIR");
  return dir.empty() ? std::filesystem::path(ZEB_SOURCE_DIR_DEFAULT) : std::filesystem::path(dir);
}

int RunCommand(const std::string& command, std::string* out) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  int status = pclose(pipe);
  if (out) *out = text;
  // A command ended by a signal has no exit status and gives -1, as a failed popen does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
