// Names that differ only in case: the set that tells them apart, and every
// package writer refusing the second of two such names instead of storing
// an entry that lookups cannot find.
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "zeblib/EntryNames.h"
#include "zeblib/PackageFactories.h"
#include "zeblib/PackageReader.h"
#include "zeblib/PackageWriter.h"

namespace zeblib {
namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileURI;
using testsupport::PathText;

TEST(EntryNameSetTest, ASecondNameClashesWithTheFirstItMatchesWithoutRegardToCase) {
  EntryNameSet names;
  ASSERT_TRUE(names.Add(EntryPath("assets/A.txt")));
  ASSERT_TRUE(names.Add(EntryPath("assets/Dir/x.txt")));
  ASSERT_TRUE(names.Add(EntryPath("caf\xC3\xA9/\xC3\x89t\xC3\xA9.txt")));
  const struct {
    const char* path;
    const char* clash;  // "" when the name can be taken
  } cases[] = {
      {"assets/A.txt", "assets/A.txt"},                                        // the same name again
      {"assets/a.txt", "assets/A.txt"},                                        // a file in another case
      {"ASSETS/b.txt", "assets"},                                              // a folder in another case
      {"assets/dir/y.txt", "assets/Dir"},                                      // a deeper folder
      {"assets/A.txt/z", "assets/A.txt"},                                      // a folder where a file is
      {"assets", "assets"},                                                    // a file where a folder is
      {"caf\xC3\xA9/\xC3\xA9t\xC3\xA9.txt", "caf\xC3\xA9/\xC3\x89t\xC3\xA9.txt"},  // beyond ASCII
      {"assets/Dir/y.txt", ""},
      {"assets/b.txt", ""},
      {"other/a.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathText(names.ClashOf(EntryPath(c.path))), c.clash);
  }
  EXPECT_FALSE(names.Add(EntryPath("assets/a.txt")));
  EXPECT_EQ(PathText(names.SpelledAsTaken(EntryPath("ASSETS/dir/new.txt"))), "assets/Dir/new.txt");
  names.Remove(EntryPath("assets/a.txt"));  // the file, in any case; its folder stays
  EXPECT_TRUE(names.Add(EntryPath("assets/a.txt")));
  EXPECT_FALSE(names.Add(EntryPath("Assets/c.txt")));
}

// Each form's writer over a fresh package, and what a reader of that form
// lists afterwards.
struct WriterForm {
  const char* name;
  std::function<PackageWriter*()> writer;
  std::function<PackageReader*()> reader;
  const char* target;
};

class PackageWriterNamesTest : public testsupport::TempDirTest {};

TEST_F(PackageWriterNamesTest, EveryWriterRefusesASecondNameThatDiffersOnlyInCase) {
  const WriterForm forms[] = {
      {"folder", CreateDirectoryPackageWriter, CreateDirectoryPackageReader, "folder"},
      {"ZIP", CreateZipPackageWriter, CreateZipPackageReader, "job.zip"},
      {"UCF", CreateUcfPackageWriter, CreateUcfPackageReader, "job.ucf"},
  };
  for (const WriterForm& form : forms) {
    SCOPED_TRACE(form.name);
    const fs::path target = dir() / form.target;
    std::unique_ptr<PackageWriter> writer(form.writer());
    ASSERT_EQ(writer->Create(FileURI(target), "application/x-test"), kResultOk);
    for (const char* path : {"assets/A.txt", "assets/Dir/x.txt"}) {
      SmartPtr<OutputStream> stream = writer->OpenOutputStream(EntryPath(path), true, nullptr);
      ASSERT_TRUE(stream) << path;
      ASSERT_EQ(stream->Write(path, 3), 3u);
    }
    for (const char* path : {"assets/a.txt", "assets/A.txt", "ASSETS/b.txt", "assets/dir/y.txt"}) {
      EXPECT_FALSE(writer->OpenOutputStream(EntryPath(path), true, nullptr)) << path;
    }
    ASSERT_TRUE(writer->OpenOutputStream(EntryPath("assets/Dir/y.txt"), true, nullptr));
    // A removed name is free again, in its own spelling or another.
    ASSERT_EQ(writer->RemoveEntry(EntryPath("assets/A.txt")), kResultOk);
    ASSERT_TRUE(writer->OpenOutputStream(EntryPath("assets/a.txt"), true, nullptr));
    ASSERT_EQ(writer->Commit(), kResultOk);

    std::unique_ptr<PackageReader> reader(form.reader());
    ASSERT_EQ(reader->Open(FileURI(target)), kResultOk);
    testsupport::CollectingEnumerator listed;
    reader->Enumerate(listed);
    EXPECT_EQ(listed.paths, (std::set<std::string>{"assets/Dir/x.txt", "assets/Dir/y.txt", "assets/a.txt"}));
  }
}

// The folder writer also meets names already on the disk, which it did not
// write: a second spelling beside them is refused, the same one overwritten.
TEST_F(PackageWriterNamesTest, TheFolderWriterRefusesASecondSpellingOfANameOnTheDisk) {
  testsupport::WriteFile(dir() / "folder" / "Photo.JPG", "old");
  testsupport::WriteFile(dir() / "folder" / "Sub" / "x.txt", "x");
  std::unique_ptr<PackageWriter> writer(CreateDirectoryPackageWriter());
  ASSERT_EQ(writer->Create(FileURI(dir() / "folder"), "application/x-test"), kResultOk);
  for (const char* path : {"photo.jpg", "sub/y.txt", "SUB/x.txt"}) {
    EXPECT_FALSE(writer->OpenOutputStream(EntryPath(path), true, nullptr)) << path;
  }
  {
    SmartPtr<OutputStream> stream = writer->OpenOutputStream(EntryPath("Photo.JPG"), true, nullptr);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->Write("new", 3), 3u);
  }
  ASSERT_TRUE(writer->OpenOutputStream(EntryPath("Sub/y.txt"), true, nullptr));
  ASSERT_EQ(writer->Commit(), kResultOk);
  EXPECT_EQ(testsupport::ReadFile(dir() / "folder" / "Photo.JPG"), "new");
  EXPECT_FALSE(fs::exists(dir() / "folder" / "photo.jpg"));
  EXPECT_FALSE(fs::exists(dir() / "folder" / "sub"));
}

}  // namespace
}  // namespace zeblib
