// Fixture of the UCF service tests: the stand-in host with the plug-in
// loaded as the host loads it (classes declared, shared parser bound,
// implementations registered) and the service taken from the utilities,
// plus small helpers for entries written and read through host streams.
#ifndef TESTS_SOURCE_ZEB_UCFTESTSUPPORT_H_
#define TESTS_SOURCE_ZEB_UCFTESTSUPPORT_H_

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/Document.h"
#include "platform/host/Files.h"
#include "platform/host/Stream.h"
#include "platform/host/StreamUtil.h"
#include "platform/tqs/TqFile.h"
#include "platform/tqs/TqString.h"
#include "source/components/zeb/IUCFPackageUtils.h"
#include "source/components/zeb/IZEBUtils.h"
#include "source/components/zeb/ZEBPlugIn.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/source/HostTest.h"

namespace ucftest {

constexpr PluginID kPluginID = 0x5A;
constexpr char kMediaType[] = "application/x-ucf-test";

// What a round trip keeps of a file.
struct FileFacts {
  std::string bytes;
  uint64_t seconds = 0;  // modification time, whole seconds
  uint32_t type = 0;
  uint32_t creator = 0;
  bool operator==(const FileFacts&) const = default;
};

// Every file below root, by its path relative to root.
inline std::map<std::string, FileFacts> Tree(const std::filesystem::path& root) {
  std::map<std::string, FileFacts> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    FileFacts facts;
    facts.bytes = testsupport::ReadFile(entry.path());
    const vendra::tqs::TqFile file(vendra::tqs::UTF8ToTqString(entry.path().string()));
    uint64_t modified = 0;
    file.GetAttribute(vendra::tqs::TqTimeAttribute::kModified, modified);
    facts.seconds = modified / 10000000;
    file.GetAttributes(facts.creator, facts.type);
    tree[entry.path().lexically_relative(root).string()] = facts;
  }
  return tree;
}

// A tree at root with nesting, an empty file, a large binary, non-ASCII
// names, Mac codes and a time on "a.txt", and "mimetype" files at the top
// and deeper down. False when the file system keeps no Mac codes.
inline bool MakeSampleTree(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "sub" / "deeper");
  testsupport::WriteFile(root / "a.txt", "alpha");
  testsupport::WriteFile(root / "empty", "");
  testsupport::WriteFile(root / "sub" / "big.bin", pkgtest::RandomBytes(1 << 20, 5));
  testsupport::WriteFile(root / "sub" / "deeper" / "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5.txt", "summer");
  testsupport::WriteFile(root / "sub" / "mimetype", "user data");
  testsupport::WriteFile(root / "mimetype", "not the package's");
  const vendra::tqs::TqFile coded(vendra::tqs::UTF8ToTqString((root / "a.txt").string()));
  const bool codes = coded.SetAttribute(vendra::tqs::TqOSTypeAttribute::kType, FourCC("TEXT")) &&
                     coded.SetAttribute(vendra::tqs::TqOSTypeAttribute::kCreator, FourCC("ZEBa"));
  FVTime when;
  EXPECT_TRUE(when.SetTime(2011, 7, 1, 12, 30, 15));
  coded.SetAttribute(vendra::tqs::TqTimeAttribute::kModified, when.GetFileTime());
  return codes;
}

// A resource file as the resource export writes one, of a document with
// the colour "Sea" and the character style "Quote"; needs the plug-in.
inline void WriteSampleResourceFile(const std::filesystem::path& file) {
  host::Document source;
  UIDList resources(source.DataBase());
  resources.Append(source.AddColor(u"Sea", u"RGB", u"0 0.4 0.8"));
  resources.Append(source.AddStyle(kCharacterStyleElement, u"Quote"));
  host::QPtr<IZEBUtils> utils(static_cast<IZEBUtils*>(UtilsBoss::QueryUtils(IID_IZEBUTILS)));
  host::QPtr<IQzStream> out(StreamUtil::CreateFileStreamWrite(FVFile::FromUTF8(file.string())));
  ASSERT_TRUE(utils && out);
  ASSERT_EQ(utils->ExportResources(0, resources, out.get()), kSuccess);
}

class UCFTest : public testsupport::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::DeclareClasses(zeb::BossDeclarations());
    ASSERT_TRUE(zeb::ThePlugIn().Load(GetExecutionContextSession()));
    zeb::ThePlugIn().LoadFactories(kPluginID, GetExecutionContextSession());
    service_.reset(static_cast<IUCFPackageUtils*>(UtilsBoss::QueryUtils(IID_IUCFPACKAGEUTILS)));
    ASSERT_TRUE(service_);
  }

  void TearDown() override {
    service_.reset();
    zeb::ThePlugIn().Unload();
    HostTest::TearDown();
  }

  IUCFPackageUtils& service() { return *service_.get(); }
  FVFile File(const std::string& name) const { return FVFile::FromUTF8((dir() / name).string()); }
  static FVFile FileAt(const std::filesystem::path& path) { return FVFile::FromUTF8(path.string()); }

  // A created package, tracked or not; fails the test when there is none.
  IUCFPackageUtils::PackageRef* Create(const std::string& name, bool track = false) {
    uint32_t error = 0;
    IUCFPackageUtils::PackageRef* ref = service().CreatePackage(File(name), kMediaType, track, &error);
    EXPECT_NE(ref, nullptr) << error;
    return ref;
  }

  // Writes `data` into a new entry; false when any of it was refused.
  bool Write(IUCFPackageUtils::PackageRef* ref, const std::string& name, const std::string& data,
             uint32_t method = 8, const IUCFStreamProperty::Properties* properties = nullptr) {
    host::QPtr<IQzStream> out(service().CreateEntryStream(ref, WideString::FromUTF8(name), method, properties));
    if (!out) return false;
    std::string copy = data;
    const int32_t n = static_cast<int32_t>(copy.size());
    return out->XferByte(reinterpret_cast<uint8_t*>(copy.data()), n) == n;
  }

  // The whole entry through a host read stream.
  std::string Read(IUCFPackageUtils::PackageRef* ref, const std::string& name) {
    host::QPtr<IQzStream> in(service().OpenEntryStream(ref, WideString::FromUTF8(name)));
    if (!in) return "<none>";
    std::string data;
    uint8_t block[777];
    for (int32_t n; (n = in->XferByte(block, sizeof block)) > 0;) data.append(reinterpret_cast<char*>(block), n);
    return data;
  }

 private:
  host::QPtr<IUCFPackageUtils> service_;
};

}  // namespace ucftest

#endif  // TESTS_SOURCE_ZEB_UCFTESTSUPPORT_H_
