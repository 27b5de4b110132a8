// The transfer bytes over library entry streams, and the host streams that
// carry them.
#include "source/components/zeb/UCFXferBytes.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "pkg/PkgOpenMode.h"
#include "source/components/zeb/UCFStream.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/source/zeb/UCFTestSupport.h"

namespace {

class UCFXferBytesTest : public ucftest::UCFTest {
 protected:
  std::shared_ptr<pkg::IPackage> Reader(const std::string& name) {
    return pkg::zip::ZipPackageFactory::GetInstance()->OpenPackage((dir() / name).string(), pkg::kPkgOpenRead);
  }

  std::unique_ptr<UCFXferBytes> Over(pkg::IPackage& package, const std::string& entry, uint32_t mode) {
    auto bytes = std::make_unique<UCFXferBytes>();
    bytes->Open(package.GetFile(entry, (mode & pkg::kPkgModeOut) == 0)->OpenStream(mode, false), mode);
    return bytes;
  }
};

std::string ReadAll(UCFXferBytes& bytes, uint32_t chunk) {
  std::string data;
  std::string block(chunk, '\0');
  for (uint32_t n; (n = bytes.Read(block.data(), chunk)) > 0;) data.append(block.data(), n);
  return data;
}

TEST_F(UCFXferBytesTest, ReadsSeeksAndEndsOverStoredAndDeflatedEntries) {
  const size_t sizes[] = {0, 1, 4096, 70001};
  const std::string path = (dir() / "sizes.ucf").string();
  {
    auto package = pkg::zip::ZipPackageFactory::GetInstance()->CreatePackage(path, "x/y", true);
    for (size_t size : sizes) {
      for (uint32_t method : {pkg::kPkgMethodStored, pkg::kPkgMethodDeflated}) {
        pkgtest::WriteEntry(*package, std::to_string(method) + "/" + std::to_string(size),
                            pkgtest::RandomBytes(size, static_cast<uint32_t>(size)), method);
      }
    }
    package->CommitUpdate();
  }
  auto package = Reader("sizes.ucf");
  for (size_t size : sizes) {
    for (uint32_t method : {0u, 8u}) {
      const std::string name = std::to_string(method) + "/" + std::to_string(size);
      const std::string expected = pkgtest::RandomBytes(size, static_cast<uint32_t>(size));
      for (uint32_t chunk : {1u, 7u, 1000u, 5000u}) {
        if (size > 4096 && chunk == 1) continue;
        auto bytes = Over(*package, name, pkg::kPkgModeIn);
        EXPECT_EQ(ReadAll(*bytes, chunk), expected) << name << " in " << chunk;
        char past[4];
        EXPECT_EQ(bytes->Read(past, 4), 0u) << name;
        EXPECT_EQ(bytes->GetStreamState(), kStreamStateEOF) << name;
        // From the start again, after the end was met.
        EXPECT_EQ(bytes->Seek(0, kSeekFromStart), 0) << name;
        EXPECT_EQ(ReadAll(*bytes, chunk), expected) << name << " again";
      }
      if (size >= 4) {
        auto bytes = Over(*package, name, pkg::kPkgModeIn);
        EXPECT_EQ(bytes->Seek(-4, kSeekFromEnd), static_cast<int64_t>(size - 4)) << name;
        char last[8];
        ASSERT_EQ(bytes->Read(last, 8), 4u) << name;
        EXPECT_EQ(std::string(last, 4), expected.substr(size - 4)) << name;
        EXPECT_EQ(bytes->Seek(0, kSeekFromCurrent), static_cast<int64_t>(size)) << name;
      }
    }
  }
}

TEST_F(UCFXferBytesTest, WrongDirectionAndClosedObjectsMoveNothing) {
  const std::string path = (dir() / "dirs.ucf").string();
  auto writing = pkg::zip::ZipPackageFactory::GetInstance()->CreatePackage(path, "x/y", true);
  auto writer = Over(*writing, "w", pkg::kPkgModeOut);
  char data[5] = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(writer->Read(data, 5), 0u) << "a writer does not read";
  EXPECT_EQ(writer->Write(data, 5), 5u);
  EXPECT_EQ(writer->Write(data, 3), 3u);
  EXPECT_EQ(writer->Seek(0, kSeekFromStart), 8) << "a writer answers what it wrote, without moving";
  EXPECT_EQ(writer->Seek(-4, kSeekFromEnd), 8);
  writer->Close();
  EXPECT_FALSE(writer->IsValid());
  EXPECT_FALSE(writer->Failed());
  EXPECT_EQ(writer->Write(data, 5), 0u);
  EXPECT_EQ(writer->Read(data, 5), 0u);
  EXPECT_EQ(writer->Seek(0, kSeekFromStart), -1);
  writer.reset();
  writing->CommitUpdate();
  writing.reset();

  auto package = Reader("dirs.ucf");
  EXPECT_EQ(pkgtest::ReadEntry(*package, "w"), "hellohel");
  auto reader = Over(*package, "w", pkg::kPkgModeIn);
  EXPECT_EQ(reader->Write(data, 5), 0u) << "a reader does not write";
  reader->Close();
  EXPECT_EQ(reader->Read(data, 5), 0u);
  EXPECT_EQ(reader->Write(data, 5), 0u);
  EXPECT_EQ(reader->Seek(0, kSeekFromStart), -1);
}

TEST_F(UCFXferBytesTest, OpenModesAreReportedWhenTheyNameNoDirection) {
  const std::string path = (dir() / "modes.ucf").string();
  auto package = pkg::zip::ZipPackageFactory::GetInstance()->CreatePackage(path, "x/y", true);
  UCFXferBytes both;
  both.Open(nullptr, pkg::kPkgModeIn | pkg::kPkgModeOut);
  UCFXferBytes neither;
  neither.Open(nullptr, 0);
  EXPECT_EQ(host::AssertLog::Messages(),
            (std::vector<std::string>{"kFalse == (fOpenMode & ios::out)", "Unknown open mode"}));
  EXPECT_EQ(host::AssertLog::Records()[0].sourceFile, "components/zeb/UCFXferBytes");
  char byte = 0;
  EXPECT_EQ(both.Read(&byte, 1), 0u) << "no stream: nothing to read";
  EXPECT_EQ(both.GetStreamState(), kStreamStateFailure);
}

// Host stream objects of both classes take their transfer bytes from the
// holder, and refuse to open over an empty one.
TEST_F(UCFXferBytesTest, HostStreamsOpenOnlyOverHeldTransferBytes) {
  for (ClassID cls : {kUCFReadStreamBoss, kUCFWriteStreamBoss}) {
    host::QPtr<IQzStream> empty(static_cast<IQzStream*>(CreateObject(cls, IID_IQZSTREAM)));
    ASSERT_TRUE(empty) << cls;
    EXPECT_FALSE(empty->Open()) << "a holder that holds nothing";
    uint8_t byte = 0;
    EXPECT_EQ(empty->XferByte(&byte, 1), 0);
    EXPECT_EQ(empty->GetStreamState(), kStreamStateFailure);
    EXPECT_TRUE(host::QPtr<IUCFStreamProperty>(empty.get(), IID_IUCFSTREAMPROPERTY)) << cls;
  }
  IXferBytes* bytes = nullptr;
  EXPECT_FALSE(zeb::TakeHeldXferBytes(nullptr, bytes));
}

}  // namespace
