/*
 * Exercises the file layer on real files in a temporary folder: naming and creating temporary
 * files, open modes, positioned reading and writing, removal, and the path conversion underneath.
 * Failures are checked by the code that the PackageException carries, and where the runtime is the
 * cause, by its strerror text as well. Tests that depend on temporary names build their own file
 * system with a fixed process id and seed, which makes the names predictable. The last test
 * follows a ZipPkgTempFile slot, which owns one such file and deletes it on destruction.
 */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pkg/BasePkgFSFile.h"
#include "pkg/BasePkgFileSystem.h"
#include "pkg/PackageException.h"
#include "pkg/Utf8ToWide.h"
#include "pkg/zip/ZipPkgTempFile.h"
#include "tests/support/TempDir.h"

namespace pkg {
namespace {

namespace fs = std::filesystem;

// Runs f and returns the code it raised, or -100 when it raised nothing.
template <class F>
int32_t CodeOf(F&& f) {
  // Only PackageException is turned into a code; another exception type passes through and fails
  // the test.
  try {
    f();
  } catch (const PackageException& e) {
    return e.GetErrorCode();
  }
  return -100;
}

class PkgFileSystemTest : public testsupport::TempDirTest {
 protected:
  std::shared_ptr<IPkgFSFile> Open(const fs::path& path, uint32_t mode) {
    return fsys_.OpenFile(fsys_.MakeFileName(path.string()), mode);
  }

  BasePkgFileSystem fsys_{0x1A2B, 0x1234, ""};
};

TEST_F(PkgFileSystemTest, TemporaryNamesFollowProcessIdSeedAndCounter) {
  BasePkgFileSystem fsys(0x1A2B, 0x1234, TmpDir().string() + "/");
  // The process id takes at least five hex digits, so 0x1A2B becomes 01A2B, and four more digits
  // follow. Asking for the name does not use it up: CreateTempFile takes the same one, and only
  // then do the last digits move from 4C69 to 7C69.
  EXPECT_EQ(fsys.NextTempName(), "ucf01A2B4C69");
  auto first = fsys.CreateTempFile();
  EXPECT_EQ(first->GetFileName()->GetName(), TmpDir().string() + "/ucf01A2B4C69");
  EXPECT_EQ(first->GetOpenMode(), kPkgOpenReadWriteCreate);
  EXPECT_EQ(fsys.NextTempName(), "ucf01A2B7C69");

  // A name that is taken is skipped, not reused.
  BasePkgFileSystem again(0x1A2B, 0x1234, TmpDir().string() + "/");
  // With the same id and seed the first candidate is again 4C69, which the first file still holds
  // on disk, so the next candidate is taken.
  auto second = again.CreateTempFile();
  EXPECT_EQ(second->GetFileName()->GetName(), TmpDir().string() + "/ucf01A2B7C69");

  // Wide process ids keep all their digits.
  EXPECT_EQ(BasePkgFileSystem(0x123456, 0, "").NextTempName().substr(0, 9), "ucf123456");
}

TEST_F(PkgFileSystemTest, SeedMixesTheClockAndNeverIsZero) {
  // These values fit the negated low 16 bits of the process id, XORed with the clock after its two
  // bytes are swapped: -0x1A2B is 0xE5D5, and clock 0x0011 enters as 0x1100. Clock 0xD5E5 swaps to
  // 0xE5D5 and cancels to zero, as does id 0x10000 with clock 0, and zero is replaced by 0xFFFF.
  EXPECT_EQ(BasePkgFileSystem::MakeSeed(0x1A2B, 0), 0xE5D5);
  EXPECT_EQ(BasePkgFileSystem::MakeSeed(0x1A2B, 0x0011), 0xE5D5 ^ 0x1100);
  EXPECT_EQ(BasePkgFileSystem::MakeSeed(0x1A2B, 0xD5E5), 0xFFFF);
  EXPECT_EQ(BasePkgFileSystem::MakeSeed(0x10000, 0), 0xFFFF);
}

TEST_F(PkgFileSystemTest, TemporaryFilesArePrivateAndWorkBothWays) {
  BasePkgFileSystem fsys(0x1A2B, 0x1234, TmpDir().string() + "/");
  auto file = fsys.CreateTempFile();
  struct stat st;
  ASSERT_EQ(stat(file->GetFileName()->GetName().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  file->Write("hello", 5);
  // Reading and writing share one position, so without this the read would start after the 5 bytes
  // just written.
  file->Seek(0, kPkgSeekBegin);
  char buf[8] = {};
  EXPECT_EQ(file->Read(buf, 8), 5u);
  EXPECT_STREQ(buf, "hello");
  EXPECT_TRUE(file->CanSeek());
  EXPECT_EQ(file->GetCapabilities(), 31u);
}

TEST_F(PkgFileSystemTest, NoTemporaryFolderOrNoFreeNameIsCode48) {
  EXPECT_EQ(CodeOf([&] { fsys_.CreateTempFile(); }), kErrCreatingTempFile);
  EXPECT_THROW(fsys_.CreateTempFile(), PackageIOException);
  // A folder that does not exist fails with the runtime's reason instead.
  BasePkgFileSystem missing(1, 1, (dir() / "missing/").string());
  EXPECT_EQ(CodeOf([&] { missing.CreateTempFile(); }), kErrRuntime);
}

class FailingWrap : public BasePkgFileSystem {
 public:
  using BasePkgFileSystem::BasePkgFileSystem;

 protected:
  // Reports failure the way fdopen does, by a null result with errno set. The caller has to keep
  // that errno through its cleanup, since the test expects the text for EMFILE.
  FILE* WrapDescriptor(int) override {
    errno = EMFILE;
    return nullptr;
  }
};

TEST_F(PkgFileSystemTest, FailedWrapLeavesNoFileBehind) {
  FailingWrap fsys(0x1A2B, 0x1234, TmpDir().string() + "/");
  try {
    fsys.CreateTempFile();
    FAIL();
  } catch (const PackageIOException& e) {
    EXPECT_EQ(e.GetErrorCode(), kErrRuntime);
    EXPECT_STREQ(e.what(), strerror(EMFILE));
  }
  EXPECT_TRUE(fs::is_empty(TmpDir()));
}

TEST_F(PkgFileSystemTest, OpenModes) {
  fs::path path = dir() / "f.bin";
  struct Case {
    // 16 is accepted only together with 2: 18, 19 and 50 open and empty the file, while 16 and 17
    // are refused. Adding 32 changes nothing here, as 1 and 33, 3 and 35, and 18 and 50 show. Mode
    // 2 alone empties the file, but 3 keeps it.
    uint32_t mode;
    bool opens;
    bool keeps_content;  // when it opens
  } cases[] = {
      {1, true, true},   {33, true, true},   {3, true, true},  {35, true, true},
      {2, true, false},  {18, true, false},  {19, true, false}, {50, true, false},
      {0, false, true},  {4, false, true},   {8, false, true},  {16, false, true},
      {17, false, true}, {10, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Written afresh for each mode, because a mode that empties the file would spoil the next
    // case.
    testsupport::WriteFile(path, "content");
    if (c.opens) {
      auto file = Open(path, c.mode);
      EXPECT_EQ(file->GetOpenMode(), c.mode);
      file->Close();
      EXPECT_EQ(testsupport::ReadFile(path), c.keeps_content ? "content" : "");
    } else {
      try {
        Open(path, c.mode);
        FAIL();
      } catch (const PackageIOException& e) {
        EXPECT_EQ(e.GetErrorCode(), kErrUnsupportedOperation);
      }
      // A refused mode must be turned down before the file is touched.
      EXPECT_EQ(testsupport::ReadFile(path), "content");
    }
  }
}

TEST_F(PkgFileSystemTest, MissingFileIsTheRuntimeText) {
  try {
    Open(dir() / "missing", kPkgOpenRead);
    FAIL();
  } catch (const PackageIOException& e) {
    EXPECT_EQ(e.GetErrorCode(), kErrRuntime);
    EXPECT_STREQ(e.what(), strerror(ENOENT));
  }
}

TEST_F(PkgFileSystemTest, ReadWriteSeekTellTruncate) {
  fs::path path = dir() / "f.bin";
  auto file = Open(path, kPkgOpenReadWriteCreate);
  file->Write("0123456789", 10);
  // Truncating flushes the buffered bytes first, so none reappear later.
  file->Truncate(4);
  file->Flush();
  EXPECT_EQ(fs::file_size(path), 4u);
  file->Seek(0, kPkgSeekEnd);
  EXPECT_EQ(file->Tell(), 4);
  // From the end at 4, two back is 2, so a request for 16 bytes returns just the two that remain,
  // "23".
  file->Seek(-2, kPkgSeekCurrent);
  char buf[16];
  EXPECT_EQ(file->Read(buf, 16), 2u);
  EXPECT_EQ(std::string(buf, 2), "23");
  EXPECT_EQ(file->Read(buf, 16), 0u);  // end of file is no error
  EXPECT_EQ(file->Read(buf, -5), 0u);
  EXPECT_EQ(CodeOf([&] { file->Seek(0, 3); }), kErrRuntime);
  EXPECT_EQ(CodeOf([&] { file->Seek(-1, kPkgSeekBegin); }), kErrRuntime);

  // Offsets past 4 GiB (the file stays sparse).
  const int64_t far = (int64_t{5} << 30) + 7;
  // The position is 5368709127, which does not fit in 32 bits. Writing one byte there makes the
  // file one byte longer than the offset.
  file->Seek(far, kPkgSeekBegin);
  file->Write("x", 1);
  EXPECT_EQ(file->Tell(), far + 1);
  file->Close();
  EXPECT_EQ(fs::file_size(path), static_cast<uintmax_t>(far + 1));
}

// A seek to where the file already is costs nothing, yet reads after
// writes, and writes after reads, still land where Tell says.
TEST_F(PkgFileSystemTest, TurnsBetweenReadingAndWritingKeepThePosition) {
  // C streams need a seek or flush when turning from writing to reading, and a seek when turning
  // back before end of file. A Seek that is skipped because the position already matches must not
  // lose that step.
  fs::path path = dir() / "turns.bin";
  auto file = Open(path, kPkgOpenReadWriteCreate);
  file->Write("0123456789", 10);
  file->Seek(10, kPkgSeekBegin);  // where it is
  EXPECT_EQ(file->Tell(), 10);
  char buf[16];
  EXPECT_EQ(file->Read(buf, 4), 0u);  // at the end, after a write
  file->Seek(2, kPkgSeekBegin);
  EXPECT_EQ(file->Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "234");
  file->Seek(5, kPkgSeekBegin);  // where it is
  // The stream may have read ahead of the 3 bytes asked for, yet "ab" must replace the bytes at 5
  // and 6. The final content 01234ab789, still 10 bytes long, confirms it.
  file->Write("ab", 2);           // a write after a read
  EXPECT_EQ(file->Tell(), 7);
  file->Seek(7, kPkgSeekBegin);
  EXPECT_EQ(file->Read(buf, 3), 3u);  // a read after a write
  EXPECT_EQ(std::string(buf, 3), "789");
  file->Seek(0, kPkgSeekBegin);
  EXPECT_EQ(file->Read(buf, 10), 10u);
  EXPECT_EQ(std::string(buf, 10), "01234ab789");
  file->Close();
  EXPECT_EQ(fs::file_size(path), 10u);
}

TEST_F(PkgFileSystemTest, ClosedFileRefusesEverything) {
  auto file = Open(dir() / "f.bin", kPkgOpenCreate);
  file->Close();
  char c;
  // Close is not repeatable: a second call raises like the other operations, so an owner has to
  // close exactly once.
  EXPECT_EQ(CodeOf([&] { file->Close(); }), kErrRuntime);
  EXPECT_EQ(CodeOf([&] { file->Read(&c, 1); }), kErrRuntime);
  EXPECT_EQ(CodeOf([&] { file->Write("x", 1); }), kErrRuntime);
  EXPECT_EQ(CodeOf([&] { file->Tell(); }), kErrRuntime);
}

TEST_F(PkgFileSystemTest, FullDeviceFailsWrites) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto file = Open("/dev/full", kPkgOpenWrite);
  // A mebibyte is meant to outgrow the stream's buffer, so the device's refusal shows in Write
  // itself. The single byte further down stays buffered, and its failure appears only at Flush; a
  // Write that returns does not prove the data was stored.
  std::string big(1 << 20, 'x');
  int32_t code = CodeOf([&] { file->Write(big.data(), static_cast<int32_t>(big.size())); });
  EXPECT_TRUE(code == kErrRuntime || code == kErrWritingFile) << code;
  auto small = Open("/dev/full", kPkgOpenWrite);
  small->Write("x", 1);  // buffered
  EXPECT_EQ(CodeOf([&] { small->Flush(); }), kErrRuntime);
}

TEST_F(PkgFileSystemTest, RemoveFileReportsNothing) {
  fs::path path = dir() / "f.bin";
  testsupport::WriteFile(path, "x");
  fsys_.RemoveFile(fsys_.MakeFileName(path.string()));
  EXPECT_FALSE(fs::exists(path));
  // The file is already gone here, and the next two calls pass a malformed name and a null one.
  // The test passes as long as none of them throws.
  fsys_.RemoveFile(fsys_.MakeFileName(path.string()));
  fsys_.RemoveFile(fsys_.MakeFileName("\xFF"));
  fsys_.RemoveFile(nullptr);
}

TEST_F(PkgFileSystemTest, FileNamesTouchNothing) {
  auto name = fsys_.MakeFileName((dir() / "never").string());
  EXPECT_EQ(name->GetName(), (dir() / "never").string());
  EXPECT_EQ(name->GetFileSystem(), &fsys_);
  EXPECT_FALSE(fs::exists(dir() / "never"));
  auto file = Open(dir() / "made", kPkgOpenCreate);
  EXPECT_EQ(file->GetFileSystem(), &fsys_);
}

TEST_F(PkgFileSystemTest, TemporaryFolderComesFromTmpdir) {
  setenv("TMPDIR", "/some/where", 1);
  // The folder comes back with exactly one closing slash, whether or not TMPDIR has it, because
  // temporary names are appended to it directly.
  EXPECT_EQ(BasePkgFileSystem::GetTempDirectory(), "/some/where/");
  setenv("TMPDIR", "/some/where/", 1);
  EXPECT_EQ(BasePkgFileSystem::GetTempDirectory(), "/some/where/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(BasePkgFileSystem::GetTempDirectory(), "/tmp/");
  setenv("TMPDIR", "/bad\xFF", 1);
  EXPECT_EQ(BasePkgFileSystem::GetTempDirectory(), "");
  unsetenv("TMPDIR");
  EXPECT_EQ(BasePkgFileSystem::GetTempDirectory(), "/tmp/");
}

TEST_F(PkgFileSystemTest, SingletonIsShared) {
  BasePkgFileSystem* a = BasePkgFileSystem::GetInstance();
  EXPECT_EQ(a, BasePkgFileSystem::GetInstance());
  auto file = a->CreateTempFile();
  // The folder is the one TMPDIR named when the singleton was made, which
  // may be before this test's fixture pointed TMPDIR elsewhere.
  const std::filesystem::path made(file->GetFileName()->GetName());
  EXPECT_TRUE(std::filesystem::exists(made));
  EXPECT_EQ(made.filename().string().rfind("ucf", 0), 0u);
  // Temporary files outlive their handle, and this one may lie outside the fixture's folder, so it
  // is removed by hand.
  a->RemoveFile(file->GetFileName());
}

// Packages on different threads share the file system; each temporary file
// they ask for at once gets a name of its own (the sanitizer for threads
// watches the name counter).
TEST_F(PkgFileSystemTest, TemporaryFilesFromManyThreadsAtOnce) {
  BasePkgFileSystem fsys(0x1A2B, 0x1234, TmpDir().string() + "/");
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  // One list per thread, all made before the threads start, so each thread appends to its own
  // without a lock. They are read only after the joins.
  std::vector<std::vector<std::string>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&fsys, &names, t] {
      for (int i = 0; i < kEach; ++i) {
        auto file = fsys.CreateTempFile();
        names[t].push_back(file->GetFileName()->GetName());
        file->Close();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> distinct;
  for (const auto& list : names) distinct.insert(list.begin(), list.end());
  // The set merges equal names, so anything below 4 * 50 = 200 means that two threads got the same
  // one.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kEach));
  for (const auto& name : distinct) {
    EXPECT_TRUE(fs::exists(name)) << name;
    fsys.RemoveFile(fsys.MakeFileName(name));
  }
}

TEST(Utf8ToWideTest, ConvertsValidAndRefusesMalformedText) {
  EXPECT_EQ(Utf8ToWide("a/b"), u"a/b");
  EXPECT_EQ(Utf8ToWide("\xC3\xA9"), u"\u00E9");
  EXPECT_EQ(Utf8ToWide("\xE2\x82\xAC"), u"\u20AC");
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(Utf8ToWide(""), u"");
  // In order: a stray continuation byte, an overlong form, two sequences cut short, an encoded
  // surrogate, a value above U+10FFFF, a five-byte form, and a lead byte followed by a plain
  // character.
  const char* bad[] = {"\x80", "\xC0\x80", "\xC3", "\xE2\x82", "\xED\xA0\x80",
                       "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "a\xC3(b"};
  for (const char* text : bad) {
    EXPECT_EQ(CodeOf([&] { Utf8ToWide(text); }), kErrBadArgument) << text;
  }
  // The explicit length 3 keeps the NUL inside the string. System calls would end the path there
  // and open "a" instead, so it has to be refused.
  EXPECT_EQ(CodeOf([&] { NativePath(std::string("a\0b", 3)); }), kErrBadArgument);
}

TEST_F(PkgFileSystemTest, BadPathsAreBadArguments) {
  // MakeFileName accepts malformed text without complaint; the error surfaces when the name is
  // used to open a file.
  EXPECT_EQ(CodeOf([&] { fsys_.OpenFile(fsys_.MakeFileName("\xC0\x80"), kPkgOpenRead); }),
            kErrBadArgument);
  EXPECT_EQ(CodeOf([&] { fsys_.OpenFile(nullptr, kPkgOpenRead); }), kErrBadArgument);
}

TEST_F(PkgFileSystemTest, TempFileSlotKeepsItsFileByName) {
  BasePkgFileSystem fsys(0x1A2B, 0x1234, TmpDir().string() + "/");
  std::string path;
  {
    zip::ZipPkgTempFile slot(&fsys);
    EXPECT_FALSE(slot.Exists());
    EXPECT_EQ(slot.GetFile(true), nullptr);
    slot.Create(false);
    path = slot.GetFileName()->GetName();
    slot.GetFile(false)->Write("data", 4);
    // Close gives up the handle but keeps the name and the file, which is what lets the next
    // GetFile reopen it.
    slot.Close();
    EXPECT_FALSE(slot.IsOpen());
    EXPECT_EQ(testsupport::ReadFile(path), "data");

    auto reopened = slot.GetFile(false);  // reopened read and write, content kept
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetOpenMode(), kPkgOpenReadWrite);
    char buf[4];
    EXPECT_EQ(reopened->Read(buf, 4), 4u);

    slot.Remove();
    EXPECT_FALSE(slot.Exists());
    EXPECT_FALSE(fs::exists(path));

    // A copy is handed out only when forced.
    slot.Create(true);
    // The slot now holds a second file, so the path is taken again for the check after the block,
    // when the destructor has run.
    path = slot.GetFileName()->GetName();
    EXPECT_EQ(slot.GetFile(false), nullptr);
    EXPECT_NE(slot.GetFile(true), nullptr);
    // Clearing the mark is enough to make the same file available without force; it is not created
    // again.
    slot.SetCopy(false);
    EXPECT_NE(slot.GetFile(false), nullptr);
  }
  EXPECT_FALSE(fs::exists(path)) << "the slot removes its file when it goes";
}

}  // namespace
}  // namespace pkg
