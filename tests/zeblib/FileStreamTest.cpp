/*
 * Checks the file-backed streams against real files in a temporary folder: positions and counts
 * when reading, creation and truncation when writing, and deletion of a temporary file once its
 * stream is released. The factories report failure with a null pointer, and the streams report it
 * through return values, short counts or a flag. Most tests therefore assert the pointer first,
 * then compare what the stream says with what the disk holds. Resetting the last reference is what
 * closes a stream, so several checks depend on when that happens.
 */
#include "zeblib/FileStream.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/tqs/TqFile.h"
#include "tests/support/TempDir.h"
#include "zeblib/StreamFactories.h"
#include "zeblib/XMLWriter.h"

namespace zeblib {
namespace {

namespace fs = std::filesystem;
using vendra::tqs::TqBoolAttribute;
using vendra::tqs::TqFile;

TqFile FileAt(const fs::path& path) { return TqFile(vendra::tqs::UTF8ToTqString(path.string())); }

// Each byte's value is its own offset, so one byte read back tells where the stream really stood.
std::string Bytes100() {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Comparing inode numbers tells a file emptied in place from a new file put under the same name.
ino_t Inode(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

class FileStreamTest : public testsupport::TempDirTest {};

TEST_F(FileStreamTest, SeekOriginsOnAHundredByteFile) {
  testsupport::WriteFile(dir() / "f", Bytes100());
  // From 30, an offset of 10 from the current position gives 40, and -10 from the end gives 90. An
  // unknown origin such as 7 counts from the beginning. A target before the start, such as 100 -
  // 200, fails and leaves the position at 30.
  const struct {
    int32_t offset;
    uint32_t origin;
    bool ok;
    int32_t position;  // after the seek, which starts from 30
  } cases[] = {
      {10, kSeekBegin, true, 10},  {10, kSeekCurrent, true, 40}, {-10, kSeekCurrent, true, 20},
      {-10, kSeekEnd, true, 90},   {0, kSeekEnd, true, 100},     {10, 7, true, 10},
      {10, 0xFFFFFFFF, true, 10},  {-5, kSeekBegin, false, 30},  {-200, kSeekEnd, false, 30},
  };
  for (const auto& c : cases) {
    SmartPtr<InputStream> in = CreateInputStreamForFile(FileAt(dir() / "f"));
    ASSERT_TRUE(in);
    // Starting away from 0 keeps the origins apart: the same offset of 10 lands on 10 from the
    // beginning but on 40 from here.
    ASSERT_TRUE(in->Seek(30, kSeekBegin));
    EXPECT_EQ(in->Seek(c.offset, c.origin), c.ok) << c.offset << "/" << c.origin;
    EXPECT_EQ(in->Tell(), c.position) << c.offset << "/" << c.origin;
    unsigned char byte = 0;
    // Position 100 is a valid place to stand but has no byte to read. Elsewhere the byte must
    // equal the position, which shows that Tell and the real read position agree.
    if (c.position < 100) {
      ASSERT_EQ(in->Read(&byte, 1), 1u);
      EXPECT_EQ(byte, c.position);
    }
  }
}

TEST_F(FileStreamTest, ReadFillsTheCountUntilTheEnd) {
  testsupport::WriteFile(dir() / "f", Bytes100());
  SmartPtr<InputStream> in = CreateInputStreamForFile(FileAt(dir() / "f"));
  ASSERT_TRUE(in);
  char buffer[64];
  // The 100 bytes come as 64, then the remaining 36, then 0. Reaching the end is not an error, so
  // ReadFailed stays false.
  EXPECT_EQ(in->Read(buffer, 64), 64u);
  EXPECT_EQ(in->Read(buffer, 64), 36u);
  EXPECT_EQ(in->Read(buffer, 64), 0u);
  EXPECT_FALSE(in->ReadFailed());
  EXPECT_TRUE(in->Rewind());
  EXPECT_EQ(in->Read(buffer, 1), 1u);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(FileStreamTest, InputStreamNeedsAnExistingFile) {
  fs::create_directory(dir() / "folder");
  EXPECT_FALSE(CreateInputStreamForFile(FileAt(dir() / "missing")));
  // POSIX lets a folder be opened for reading, so a successful open alone does not prove that the
  // path is a file.
  EXPECT_FALSE(CreateInputStreamForFile(FileAt(dir() / "folder")));
  EXPECT_FALSE(CreateInputStreamForFile(TqFile()));
}

TEST_F(FileStreamTest, OutputStreamWritesSeeksAndOverwrites) {
  SmartPtr<OutputStream> out = CreateOutputStreamForFile(FileAt(dir() / "o"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Write("hello world", 11), 11u);
  EXPECT_EQ(out->Tell(), 11);
  // Offset 6 is just past "hello ", so the five new bytes replace "world" exactly and the length
  // stays 11.
  EXPECT_TRUE(out->Seek(6, kSeekBegin));
  EXPECT_EQ(out->Write("WORLD", 5), 5u);
  // Unbuffered: the bytes are in the file before the stream closes.
  EXPECT_EQ(testsupport::ReadFile(dir() / "o"), "hello WORLD");
}

TEST_F(FileStreamTest, OutputStreamCreatesMissingFolders) {
  fs::path target = dir() / "a" / "b" / "new.txt";
  SmartPtr<OutputStream> out = CreateOutputStreamForFile(FileAt(target));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Write("x", 1), 1u);
  out.Reset();
  EXPECT_EQ(testsupport::ReadFile(target), "x");
}

TEST_F(FileStreamTest, OutputStreamTruncatesTheSameFile) {
  fs::path target = dir() / "existing";
  testsupport::WriteFile(target, "old contents");
  ino_t before = Inode(target);
  SmartPtr<OutputStream> out = CreateOutputStreamForFile(FileAt(target));
  ASSERT_TRUE(out);
  // Nothing was written, so the size of 0 comes from opening the stream alone.
  out.Reset();
  EXPECT_EQ(fs::file_size(target), 0u);
  // The same inode means other hard links to the file see the change too, which replacing it by a
  // rename would not give.
  EXPECT_EQ(Inode(target), before);
}

TEST_F(FileStreamTest, OutputStreamFailuresGiveNull) {
  testsupport::WriteFile(dir() / "plain", "x");
  fs::create_directory(dir() / "folder");
  const fs::path cases[] = {
      "bare-name.txt",               // no folder part
      dir() / "plain" / "child",     // the parent is a file
      dir() / "plain" / "sub" / "x", // its folders cannot be made
      dir() / "folder",              // a folder, not a file
  };
  for (const fs::path& path : cases) {
    // Both factories must refuse the same paths, so that callers can use either with the same null
    // check.
    EXPECT_FALSE(CreateOutputStreamForFile(FileAt(path))) << path;
    EXPECT_FALSE(OpenFileOutputStream(FileAt(path))) << path;
  }
  // A bare name would resolve against the working directory, outside the temporary folder, so the
  // refusal must come before anything is created.
  EXPECT_FALSE(fs::exists("bare-name.txt"));
}

TEST_F(FileStreamTest, FullDiskShowsAsAShortWrite) {
  // Linux's /dev/full opens normally but fails every write with "no space left", which gives a
  // full disk without filling one.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  SmartPtr<OutputStream> out = CreateOutputStreamForFile(TqFile("/dev/full"));
  ASSERT_TRUE(out);
  EXPECT_LT(out->Write("data", 4), 4u);

  // The XML writer sees it and reports it.
  SmartPtr<IXMLWriter> writer = CreateXMLWriter(CreateOutputStreamForFile(TqFile("/dev/full")), kXMLEncodingUTF8);
  ASSERT_TRUE(writer);
  writer->WriteXMLDeclaration("1.0", true);
  // The caller never sees the stream's short count here, so Failed() is how the loss reaches it.
  EXPECT_TRUE(writer->Failed());
}

TEST_F(FileStreamTest, TempFileGoesWithTheLastReference) {
  // The second pass repeats the check with a read-only file, which must be deleted just the same.
  // It can reuse the name because the first pass ends with the file gone.
  for (bool readOnly : {false, true}) {
    fs::path temp = dir() / "temp.bin";
    testsupport::WriteFile(temp, "abc");
    if (readOnly) {
      ASSERT_TRUE(FileAt(temp).SetAttribute(TqBoolAttribute::kReadOnly, true));
    }

    SmartPtr<InputStream> in = CreateTempFileInputStream(FileAt(temp));
    ASSERT_TRUE(in);
    // Two references share one stream: resetting the first must leave the file in place, and only
    // the second reset deletes it.
    SmartPtr<InputStream> second = in;
    char buffer[8];
    EXPECT_EQ(in->Read(buffer, 8), 3u);
    EXPECT_TRUE(in->Seek(1, kSeekBegin));
    EXPECT_EQ(in->Tell(), 1);
    in.Reset();
    EXPECT_TRUE(fs::exists(temp)) << readOnly;
    second.Reset();
    EXPECT_FALSE(fs::exists(temp)) << readOnly;
  }
}

TEST_F(FileStreamTest, TempFileThatCannotBeOpenedStays) {
  fs::create_directory(dir() / "folder");
  EXPECT_FALSE(CreateTempFileInputStream(FileAt(dir() / "missing")));
  EXPECT_FALSE(CreateTempFileInputStream(FileAt(dir() / "folder")));
  // The folder is empty, so a delete by path could have removed it; a failed open must not take
  // over what it was given.
  EXPECT_TRUE(fs::exists(dir() / "folder"));
}

}  // namespace
}  // namespace zeblib
