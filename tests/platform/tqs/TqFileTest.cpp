#include "platform/tqs/TqFile.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace vendra::tqs {
namespace {

class TqFileTest : public testsupport::TempDirTest {
 protected:
  TqFile FileAt(const std::string& relative) const {
    return TqFile(UTF8ToTqString((dir() / relative).string()));
  }
  // Whether this file system keeps user extended attributes.
  bool HasXattrs() const {
    testsupport::WriteFile(dir() / "probe", "");
    bool ok = setxattr((dir() / "probe").c_str(), "user.zeb.probe", "x", 1, 0) == 0;
    std::filesystem::remove(dir() / "probe");
    return ok;
  }
};

TEST_F(TqFileTest, NamesAndParents) {
  TqFile bare(TqString("name.txt"));
  EXPECT_TRUE(bare.HasPath());
  EXPECT_FALSE(bare.HasParentPath());
  TqFile nested(TqString("/a/b/name.txt"));
  EXPECT_TRUE(nested.HasParentPath());
  EXPECT_EQ(ToUTF8(nested.GetNameStr()), "name.txt");
  EXPECT_EQ(ToUTF8(nested.GetName().GetExtension()), "txt");
  EXPECT_EQ(ToUTF8(nested.GetParentPath().GetPath()), "/a/b");
  EXPECT_EQ(ToUTF8(nested.GetPath(true)), "/a/b/name.txt/");
  EXPECT_EQ(ToUTF8(nested.GetPath(false)), "/a/b/name.txt");
  EXPECT_FALSE(TqFile().HasPath());
  EXPECT_FALSE(TqFile().Exists());

  TqFile folder(TqString("/bag"));
  EXPECT_TRUE(folder.AppendName(TqString("x")));
  EXPECT_FALSE(folder.AppendName(TqString("..")));
  EXPECT_FALSE(folder.AppendName(TqString("")));
  EXPECT_EQ(folder.GetUTF8Path(), "/bag/x");
}

TEST_F(TqFileTest, MakesFoldersAndFilesWithParents) {
  TqFile file = FileAt("one/two/file.txt");
  EXPECT_FALSE(file.MakeFile(false));
  EXPECT_TRUE(file.MakeFile(true));
  EXPECT_TRUE(file.Exists());
  testsupport::WriteFile(dir() / "one/two/file.txt", "keep");
  EXPECT_TRUE(file.MakeFile(true));  // an existing file is left alone
  EXPECT_EQ(testsupport::ReadFile(dir() / "one/two/file.txt"), "keep");

  TqFile folder = FileAt("x/y/z");
  EXPECT_FALSE(folder.MakeDirectory(false));
  EXPECT_TRUE(folder.MakeDirectory(true));
  EXPECT_TRUE(folder.MakeDirectory(false));
  bool isFolder = false;
  ASSERT_TRUE(folder.GetAttribute(TqBoolAttribute::kFolder, isFolder));
  EXPECT_TRUE(isFolder);
  ASSERT_TRUE(file.GetAttribute(TqBoolAttribute::kFolder, isFolder));
  EXPECT_FALSE(isFolder);
  EXPECT_FALSE(file.MakeDirectory(false));  // a file is in the way

  EXPECT_TRUE(folder.Delete());
  EXPECT_TRUE(file.Delete());
  EXPECT_FALSE(file.Exists());
  EXPECT_FALSE(file.Delete());
}

TEST_F(TqFileTest, ModificationTimeRoundTripsAsFileTime) {
  TqFile file = FileAt("t.bin");
  uint64_t time = 1;
  EXPECT_FALSE(file.GetAttribute(TqTimeAttribute::kModified, time));
  EXPECT_EQ(time, 0u);
  ASSERT_TRUE(file.MakeFile(false));

  // 2024-01-02 03:04:05.1234567 UTC.
  const uint64_t stamp = (1704164645ULL + 11644473600ULL) * 10000000ULL + 1234567ULL;
  ASSERT_TRUE(file.SetAttribute(TqTimeAttribute::kModified, stamp));
  ASSERT_TRUE(file.GetAttribute(TqTimeAttribute::kModified, time));
  EXPECT_EQ(time, stamp);
  struct stat st;
  ASSERT_EQ(stat(file.GetUTF8Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1704164645);

  ASSERT_TRUE(file.SetAttribute(TqTimeAttribute::kModified, 0));  // 0 changes nothing
  ASSERT_TRUE(file.GetAttribute(TqTimeAttribute::kModified, time));
  EXPECT_EQ(time, stamp);
}

TEST_F(TqFileTest, ReadOnlyAttributeTogglesWritePermission) {
  TqFile file = FileAt("ro.txt");
  ASSERT_TRUE(file.MakeFile(false));
  bool readOnly = true;
  ASSERT_TRUE(file.GetAttribute(TqBoolAttribute::kReadOnly, readOnly));
  EXPECT_FALSE(readOnly);
  ASSERT_TRUE(file.SetAttribute(TqBoolAttribute::kReadOnly, true));
  ASSERT_TRUE(file.GetAttribute(TqBoolAttribute::kReadOnly, readOnly));
  EXPECT_TRUE(readOnly);
  ASSERT_TRUE(file.SetAttribute(TqBoolAttribute::kReadOnly, false));
  ASSERT_TRUE(file.GetAttribute(TqBoolAttribute::kReadOnly, readOnly));
  EXPECT_FALSE(readOnly);
  EXPECT_FALSE(file.SetAttribute(TqBoolAttribute::kFolder, true));
}

TEST_F(TqFileTest, MacTypeAndCreatorComeBackCreatorFirst) {
  if (!HasXattrs()) GTEST_SKIP() << "no user extended attributes here";
  TqFile file = FileAt("mac.txt");
  ASSERT_TRUE(file.MakeFile(false));
  uint32_t creator = 7;
  uint32_t type = 7;
  EXPECT_FALSE(file.GetAttributes(creator, type));

  ASSERT_TRUE(file.SetAttribute(TqOSTypeAttribute::kType, 0x54455854));     // 'TEXT'
  ASSERT_TRUE(file.SetAttribute(TqOSTypeAttribute::kCreator, 0x74747874));  // 'ttxt'
  ASSERT_TRUE(file.GetAttributes(creator, type));
  EXPECT_EQ(creator, 0x74747874u);
  EXPECT_EQ(type, 0x54455854u);

  // Stored as one 8-byte value: type then creator, high byte first.
  char raw[9] = {};
  ASSERT_EQ(getxattr(file.GetUTF8Path().c_str(), kTypeCreatorXattr, raw, 8), 8);
  EXPECT_STREQ(raw, "TEXTttxt");

  // Both at once give the same value, and replace what was there.
  TqFile both = FileAt("both.txt");
  ASSERT_TRUE(both.MakeFile(false));
  ASSERT_TRUE(both.SetAttributes(0x74747874, 0x54455854));
  ASSERT_EQ(getxattr(both.GetUTF8Path().c_str(), kTypeCreatorXattr, raw, 8), 8);
  EXPECT_STREQ(raw, "TEXTttxt");
  ASSERT_TRUE(both.SetAttributes(0, 0));
  ASSERT_TRUE(both.GetAttributes(creator, type));
  EXPECT_EQ(creator, 0u);
  EXPECT_EQ(type, 0u);
  EXPECT_FALSE(FileAt("missing.txt").SetAttributes(1, 2));
}

}  // namespace
}  // namespace vendra::tqs
