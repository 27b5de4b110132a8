// The example program as a user meets it: run over folders of odd files, each
// file either lands whole in the package it makes (judged by unzip, Python's
// zipfile and 7-Zip, and byte for byte after an explode) or the run says what
// it skipped and why, or fails with the step, the file and the reason.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"
#include "tests/support/TempDir.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagCacheManager.h"
#include "zeblib/URI.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::WriteFile;

std::string Quote(const fs::path& path) {
  std::string quoted = "'";
  for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What one run of the example printed, and where it worked.
struct ExampleRun {
  int status = -1;
  std::string out;
  std::string err;
  fs::path work;
};

// The files below `folder` (links and special files left out), relative.
std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.symlink_status().type() == fs::file_type::regular) {
      files.insert(entry.path().lexically_relative(folder).generic_string());
    }
  }
  return files;
}

class ExampleTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    zeblib::JobBagCacheManager::DestroyInstance();  // the next one lives under this test's data folder
  }
  void TearDown() override {
    zeblib::JobBagCacheManager::DestroyInstance();
    TempDirTest::TearDown();
  }

  // Runs `prefix` example `args` with TMPDIR at `tmp`, standard output and
  // standard error kept apart.
  ExampleRun Run(const std::string& args, const fs::path& tmp, const std::string& prefix = "") {
    fs::create_directories(tmp);
    const fs::path out = dir() / "run.out";
    const fs::path err = dir() / "run.err";
    ExampleRun run;
    std::string ignored;
    run.status = RunCommand("(" + prefix + " env TMPDIR=" + Quote(tmp) + " " + JOBBAG_EXAMPLE + " " + args + " >" +
                                Quote(out) + " 2>" + Quote(err) + ")",
                            &ignored);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    const std::string first = "Working in ";
    if (run.out.rfind(first, 0) == 0) run.work = run.out.substr(first.size(), run.out.find('\n') - first.size());
    return run;
  }

  // The package of step 2 holds exactly the manifest and `files` as assets,
  // passes the outside tools, and gives every file back byte for byte, both
  // through unzip and through the library's explode.
  void ExpectLandsWhole(const ExampleRun& run, const fs::path& source, const std::set<std::string>& files) {
    const fs::path ucf = run.work / "job.ucf";
    std::string log;
    EXPECT_EQ(RunCommand("unzip -t " + Quote(ucf), &log), 0) << log;
    EXPECT_EQ(RunCommand("7zz t " + Quote(ucf), &log), 0) << log;
    EXPECT_EQ(RunCommand("python3 -c 'import sys, zipfile\n"
                         "z = zipfile.ZipFile(sys.argv[1])\n"
                         "assert z.testzip() is None\n"
                         "print(\"\\n\".join(z.namelist()))' " +
                             Quote(ucf),
                         &log),
              0)
        << log;
    std::set<std::string> expected = {"mimetype", "Manifest.fvjb"};
    for (const std::string& file : files) expected.insert("assets/" + file);
    std::set<std::string> listed;
    for (size_t at = 0, end; at < log.size(); at = end + 1) {
      end = log.find('\n', at);
      if (end == std::string::npos) end = log.size();
      if (end > at) listed.insert(log.substr(at, end - at));
    }
    EXPECT_EQ(listed, expected);

    const fs::path unzipped = dir() / "unzipped";
    ASSERT_EQ(RunCommand("unzip -q " + Quote(ucf) + " -d " + Quote(unzipped), &log), 0) << log;
    zeblib::URI uri;
    ASSERT_TRUE(zeblib::URI::FromFile(vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(ucf.string())), uri));
    zeblib::SmartPtr<zeblib::JobBag> bag = zeblib::JobBag::Open(uri, 0);
    ASSERT_TRUE(bag);
    const fs::path exploded = dir() / "exploded";
    ASSERT_EQ(zeblib::JobBagCacheManager::GetInstance()->ExplodeForEdit(
                  bag.Get(), vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(exploded.string())), nullptr, nullptr,
                  nullptr, false),
              zeblib::kResultOk);
    std::set<std::string> explodedAssets;
    for (const std::string& file : FilesBelow(exploded / "assets")) explodedAssets.insert(file);
    EXPECT_EQ(explodedAssets, files);
    for (const std::string& file : files) {
      const std::string bytes = ReadFile(source / file);
      EXPECT_EQ(ReadFile(unzipped / "assets" / file), bytes) << file;
      EXPECT_EQ(ReadFile(exploded / "assets" / file), bytes) << file;
    }
  }
};

// A folder as a user might hand it over.
struct FolderCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  std::set<std::string> lands;       // files that reach the package whole
  std::vector<std::string> skipped;  // lines the run prints for what it left out
};

TEST_F(ExampleTest, EveryFileLandsWholeOrIsListedAsSkipped) {
  const FolderCase cases[] = {
      {"zero-byte file",
       [](const fs::path& src) {
         WriteFile(src / "zero.bin", "");
         WriteFile(src / "one.txt", "1");
       },
       {"zero.bin", "one.txt"},
       {}},
      {"non-ASCII names",
       [](const fs::path& src) {
         WriteFile(src / "caf\xC3\xA9" / "r\xC3\xA9sum\xC3\xA9.txt", "r\xC3\xA9sum\xC3\xA9");
         WriteFile(src / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" / "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt",
                   "\xE6\x97\xA5\xE6\x9C\xAC");
       },
       {"caf\xC3\xA9/r\xC3\xA9sum\xC3\xA9.txt",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt"},
       {}},
      {"symbolic link",
       [](const fs::path& src) {
         WriteFile(src / "real.txt", "real");
         fs::create_symlink("/etc/hostname", src / "link");
         fs::create_directory_symlink("/etc", src / "folder-link");
       },
       {"real.txt"},
       {"skipped folder-link: a symbolic link", "skipped link: a symbolic link"}},
      {"FIFO",
       [](const fs::path& src) {
         WriteFile(src / "real.txt", "real");
         ASSERT_EQ(mkfifo((src / "pipe").c_str(), 0600), 0);
       },
       {"real.txt"},
       {"skipped pipe: a FIFO"}},
      {"empty folder",
       [](const fs::path& src) {
         WriteFile(src / "real.txt", "real");
         fs::create_directories(src / "empty");
       },
       {"real.txt"},
       {"skipped empty: an empty folder (a job bag holds only files)"}},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path base = dir() / c.name;
    const fs::path source = base / "src";
    fs::create_directories(source);
    c.make(source);
    ExampleRun run = Run(Quote(source), base / "tmp");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    for (const std::string& line : c.skipped) {
      EXPECT_NE(run.out.find("\n   " + line + "\n"), std::string::npos) << line << "\n" << run.out;
      // Never also listed as copied.
      const std::string name = line.substr(8, line.find(':') - 8);
      EXPECT_EQ(run.out.find("\n   " + name + " "), std::string::npos) << name << "\n" << run.out;
    }
    EXPECT_NE(run.out.find("skipped " + std::to_string(c.skipped.size()) + "\n"), std::string::npos) << run.out;
    ExpectLandsWhole(run, source, c.lands);
    fs::remove_all(dir() / "unzipped");
    fs::remove_all(dir() / "exploded");
  }
}

// The packages and exports a run makes get the mode a new file gets under
// the user's umask, as zip and cp give it.
TEST_F(ExampleTest, WhatARunMakesHasTheUmasksMode) {
  const struct {
    const char* umask;
    fs::perms mode;
  } cases[] = {{"022", static_cast<fs::perms>(0644)}, {"002", static_cast<fs::perms>(0664)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    const fs::path base = dir() / c.umask;
    WriteFile(base / "src" / "a.txt", "a");
    ExampleRun run = Run(Quote(base / "src"), base / "tmp", std::string("umask ") + c.umask + " &&");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    for (const char* made : {"job.ucf", "job-edited.ucf", "exported/Manifest.fvjb", "exported/assets/a.txt"}) {
      EXPECT_EQ(fs::status(run.work / made).permissions(), c.mode) << made;
    }
  }
}

// Two names that differ only in case cannot both be in a job bag: the run
// stops at the second, naming both, and packages nothing.
TEST_F(ExampleTest, NamesThatDifferOnlyInCaseStopTheRun) {
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::string err;
  } cases[] = {
      {"files", {"A.txt", "a.txt"}, "a.txt: the name assets/a.txt differs only in case from assets/A.txt"},
      {"folders", {"Dir/x.txt", "dir/y.txt"}, "y.txt: the name assets/dir/y.txt differs only in case from assets/Dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path base = dir() / c.name;
    for (const std::string& file : c.files) WriteFile(base / "src" / file, file);
    ExampleRun run = Run(Quote(base / "src"), base / "tmp");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err.rfind("jobbag_example: 1. adding " + (base / "src").string() + "/", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[kResultInvalidArgument]\n"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(run.work / "job.ucf"));
  }
}

// A name holding a line break is refused by the job bag; what the run
// prints of it, skipped or refused, stays one line a name.
TEST_F(ExampleTest, NamesWithControlCharactersPrintOnOneLine) {
  const fs::path source = dir() / "src\tfolder";
  WriteFile(source / "a.txt", "a");
  fs::create_symlink("a.txt", source / "b\nlink");
  WriteFile(source / "new\nline.txt", "n");
  ExampleRun run = Run(Quote(source), dir() / "tmp");
  EXPECT_EQ(run.status, 1) << run.out;
  const std::string shown = (dir() / "src\\tfolder").string();
  EXPECT_NE(run.out.find("\n1. Export the files of " + shown + " as a job bag folder\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n   skipped b\\nlink: a symbolic link\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "jobbag_example: 1. adding " + shown +
                         "/new\\nline.txt: the job bag cannot hold the name assets/new\\nline.txt "
                         "[kResultInvalidArgument]\n");
}

// A file that cannot be read stops the run with its name and the system's
// reason; it is never packaged empty.
TEST_F(ExampleTest, AnUnreadableFileStopsTheRunWithTheReason) {
  const fs::path base = dir() / "unreadable";
  const fs::path source = base / "src";
  WriteFile(source / "a.txt", "a");
  WriteFile(source / "secret" / "b.txt", "b");
  fs::permissions(source / "secret" / "b.txt", fs::perms::none);
  std::string prefix;
  if (geteuid() == 0) {
    // The owner's rights do not bind root: run as nobody, who may go
    // through the test's folders and write below its TMPDIR.
    std::string log;
    if (RunCommand("setpriv --reuid=65534 --regid=65534 --clear-groups true", &log) != 0) {
      GTEST_SKIP() << "cannot run as another user: " << log;
    }
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    for (fs::path p = base; p.has_relative_path(); p = p.parent_path()) {
      fs::permissions(p, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
    }
    fs::create_directories(base / "tmp");
    fs::permissions(base / "tmp", fs::perms::all);
  }
  ExampleRun run = Run(Quote(source), base / "tmp", prefix);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.err, "jobbag_example: 1. reading " + (source / "secret" / "b.txt").string() + ": Permission denied\n");
  EXPECT_EQ(run.out.find("secret/b.txt "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Done."), std::string::npos) << run.out;
}

TEST_F(ExampleTest, WrongCallsSayWhatIsWrong) {
  WriteFile(dir() / "file.txt", "not a folder");
  const struct {
    std::string args;
    int status;
    std::string out;  // the start of standard output
    std::string err;  // the start of standard error
  } cases[] = {
      {Quote(dir() / "missing"), 2, "", "jobbag_example: no such folder: " + (dir() / "missing").string() + "\n"},
      {Quote(dir() / "file.txt"), 2, "", "jobbag_example: not a folder: " + (dir() / "file.txt").string() + "\n"},
      {"--help", 0, "usage: jobbag_example [FOLDER]\n", ""},
      {"-x", 2, "", "jobbag_example: unknown option: -x\nusage: jobbag_example [FOLDER]\n"},
      {"a b", 2, "", "usage: jobbag_example [FOLDER]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ExampleRun run = Run(c.args, dir() / "tmp");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "");
    }
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    }
  }
  EXPECT_TRUE(fs::is_empty(dir() / "tmp"));  // nothing was begun
}

// A full disk, in the step the example writes itself and in the ones the
// library writes: each names the step, the file and the system's reason, and
// a failed step leaves neither a package nor an exploded manifest nor a part
// of a file behind.
TEST_F(ExampleTest, AFullDiskIsReportedAsSuch) {
  std::string log;
  if (RunCommand("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt'", &log) != 0) {
    GTEST_SKIP() << "cannot mount a small file system: " << log;
  }
  const struct {
    const char* name;
    size_t size;  // of one incompressible file; the file system holds 2 MiB
    std::string err;
    std::vector<std::string> gone;  // never left behind by the failed step
  } cases[] = {
      {"export", 3000000, "jobbag_example: 1. writing assets/big.bin: No space left on device [kResultIOError]\n",
       {"/exported/Manifest.fvjb", "/job.ucf"}},
      {"package", 1200000, "jobbag_example: 2. packaging into ", {"/job.ucf", "zeb"}},
      {"explode", 800000, "jobbag_example: 3. exploding ", {"/edit/Manifest.fvjb", "/edit/assets/big.bin", "zeb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path base = dir() / c.name;
    std::string bytes(c.size, '\0');
    uint32_t x = 12345;
    for (char& b : bytes) b = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
    WriteFile(base / "src" / "big.bin", bytes);
    fs::create_directories(base / "full");
    // The small file system lives as long as the namespace: list it before it goes.
    const std::string script = "mount -t tmpfs -o size=2m tmpfs " + Quote(base / "full") +
                               " && \\$0 \\\"\\$@\\\"; rc=\\$?; cd " + Quote(base / "full") +
                               " && find . -type f > " + Quote(base / "left") + "; exit \\$rc";
    ExampleRun run = Run(Quote(base / "src"), base / "full", "unshare -rm sh -c \"" + script + "\"");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    EXPECT_NE(run.err.find(": No space left on device [kResultIOError]\n"), std::string::npos) << run.err;
    const std::string left = ReadFile(base / "left");
    for (const std::string& gone : c.gone) {
      EXPECT_EQ(left.find(gone), std::string::npos) << gone << " is left:\n" << left;
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Sizes past 32 bits: streamed in blocks, never truncated.
TEST_F(ExampleTest, SlowFourGiBAndTenByteFileComesBackByteForByte) {
  if (kSanitized) GTEST_SKIP() << "writes 12 GiB: too slow under the sanitizers";
  const fs::path source = dir() / "big" / "src";
  const uint64_t size = (uint64_t{4} << 30) + 10;
  WriteFile(source / "small.txt", "small");
  {
    std::ofstream big(source / "big.bin", std::ios::binary);
    big.seekp(static_cast<std::streamoff>(size - 10));
    big << "tail-bytes";
  }
  ASSERT_EQ(fs::file_size(source / "big.bin"), size);
  ExampleRun run = Run(Quote(source), dir() / "big" / "tmp");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("copied 2 files (" + std::to_string(size + 5) + " bytes)"), std::string::npos) << run.out;
  fs::remove_all(run.work / "exported");  // keep the disk use down

  zeblib::URI uri;
  ASSERT_TRUE(zeblib::URI::FromFile(vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString((run.work / "job.ucf").string())),
                                    uri));
  zeblib::SmartPtr<zeblib::JobBag> bag = zeblib::JobBag::Open(uri, 0);
  ASSERT_TRUE(bag);
  const fs::path exploded = dir() / "big" / "exploded";
  ASSERT_EQ(zeblib::JobBagCacheManager::GetInstance()->ExplodeForEdit(
                bag.Get(), vendra::tqs::TqFile(vendra::tqs::UTF8ToTqString(exploded.string())), nullptr, nullptr,
                nullptr, false),
            zeblib::kResultOk);
  ASSERT_EQ(fs::file_size(exploded / "assets" / "big.bin"), size);
  std::string log;
  EXPECT_EQ(RunCommand("cmp " + Quote(source / "big.bin") + " " + Quote(exploded / "assets" / "big.bin"), &log), 0)
      << log;
  EXPECT_EQ(ReadFile(exploded / "assets" / "small.txt"), "small");
}

}  // namespace
