// Entry data written and read back through entry streams, judged by unzip
// and Python's zipfile.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "pkg/BasePkgFileSystem.h"
#include "pkg/IPkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/pkg/PackageTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using pkg::zip::ZipPackageFactory;
using pkgtest::CodeOf;

// Writes entries in stored and deflated form, reads them back through entry streams, and checks
// seeking, damaged data and data descriptors. Most tests write a package in an inner scope, commit
// it and open the file anew, so the reader works from the finished archive. The damage tests alter
// the file between those two steps, with Python or by hand, and expect kErrDecompressing. File
// systems and options passed to a package are declared outside its scope, so they outlive it.
class PackageStreamTest : public pkgtest::PackageTest {};

struct Payload {
  const char* label;
  std::string bytes;
};

// Sizes sit just below, at and above 4096, with an empty entry, a single byte and two large ones.
// Random bytes hardly compress and ten megabytes of zeros compress extremely well, so deflate is
// tried at both ends. Each random payload has its own seed.
std::vector<Payload> Payloads() {
  return {
      {"empty", ""},
      {"one", "x"},
      {"p4095", pkgtest::RandomBytes(4095, 1)},
      {"p4096", pkgtest::RandomBytes(4096, 2)},
      {"p4097", pkgtest::RandomBytes(4097, 3)},
      {"random1m", pkgtest::RandomBytes(1 << 20, 4)},
      {"zeros10m", std::string(10 << 20, '\0')},
  };
}

// Each payload is written twice, once for each method. The offsets in the script follow from the
// zip layout: a local header is 30 bytes and "mimetype" 8, so the text starts at 38 and its 18
// bytes end at 56. That holds only with no extra field, which is why the length at byte 28 must be
// 0. The method is at byte 8 and the name length at 26.
TEST_F(PackageStreamTest, PayloadsRoundTripAndPassOutsideTools) {
  const std::string path = Path("payloads.ucf");
  const auto payloads = Payloads();
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    for (const auto& p : payloads) {
      pkgtest::WriteEntry(*package, std::string("deflated/") + p.label, p.bytes,
                          pkg::kPkgMethodDeflated);
      pkgtest::WriteEntry(*package, std::string("stored/") + p.label, p.bytes,
                          pkg::kPkgMethodStored);
    }
    package->CommitUpdate();
    package->Close();
  }
  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
  EXPECT_EQ(pkgtest::PythonTestZip(path, &out), 0) << out;
  // "mimetype" is stored first, its text at byte 38; an empty deflated
  // entry is stored with no data.
  EXPECT_EQ(pkgtest::RunPython(
                "import sys, zipfile\n"
                "z = zipfile.ZipFile(sys.argv[1])\n"
                "i = z.infolist()\n"
                "assert i[0].filename == 'mimetype' and i[0].header_offset == 0, i[0]\n"
                "assert i[0].compress_type == 0\n"
                "e = z.getinfo('deflated/empty')\n"
                "assert e.compress_type == 0 and e.compress_size == 0, e\n"
                "assert z.getinfo('deflated/p4096').compress_type == 8\n"
                "data = open(sys.argv[1], 'rb').read()\n"
                "assert data[:4] == b'PK\\x03\\x04' and data[8] == 0 and data[26] == 8\n"
                "assert data[28] == 0 and data[30:38] == b'mimetype'\n"
                "assert data[38:56] == b'application/x-test'\n",
                path, &out),
            0)
      << out;

  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(package->GetConformanceError(), 0u);
  EXPECT_EQ(package->GetMimeType(), "application/x-test");
  for (const auto& p : payloads) {
    for (const char* dir : {"deflated/", "stored/"}) {
      const std::string name = std::string(dir) + p.label;
      EXPECT_EQ(pkgtest::ReadEntry(*package, name), p.bytes) << name;
      auto file = package->GetFile(name, true);
      // The size is that of the uncompressed bytes, so it is the same for both methods.
      EXPECT_EQ(file->GetSize(), p.bytes.size()) << name;
    }
  }
}

TEST_F(PackageStreamTest, SeekingInStoredAndDeflatedEntries) {
  const std::string path = Path("seek.ucf");
  const std::string data = pkgtest::RandomBytes(20000, 7);
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    pkgtest::WriteEntry(*package, "d", data, pkg::kPkgMethodDeflated);
    pkgtest::WriteEntry(*package, "s", data, pkg::kPkgMethodStored);
    // Written straight after "s", so that a stored read running past its end would meet these
    // bytes.
    pkgtest::WriteEntry(*package, "after", "NEXT-ENTRY-BYTES", pkg::kPkgMethodStored);
    package->CommitUpdate();
  }
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  for (const char* name : {"d", "s"}) {
    SCOPED_TRACE(name);
    auto stream = package->GetFile(name, true)->OpenStream(pkg::kPkgModeIn, false);
    // With badbit in the mask a failure in the stream buffer throws. Reaching the end sets eofbit
    // and failbit only, so the read past the end below does not throw.
    stream->exceptions(std::ios::badbit);
    char head[100];
    stream->read(head, sizeof head);
    ASSERT_EQ(std::memcmp(head, data.data(), sizeof head), 0);
    // Seeking to where the stream stands moves nothing and copies nothing.
    const std::string next_temp = pkg::BasePkgFileSystem::GetInstance()->NextTempName();
    stream->seekg(100, std::ios::beg);
    EXPECT_EQ(stream->tellg(), 100);
    EXPECT_EQ(pkg::BasePkgFileSystem::GetInstance()->NextTempName(), next_temp);
    // Goes to 20000 - 10 = 19990, then back to 5000. The backward step is the hard one for the
    // deflated entry, since inflating runs forward only.
    stream->seekg(-10, std::ios::end);
    char tail[10];
    stream->read(tail, sizeof tail);
    EXPECT_EQ(std::string(tail, 10), data.substr(data.size() - 10));
    stream->seekg(5000, std::ios::beg);
    char mid[3];
    stream->read(mid, sizeof mid);
    EXPECT_EQ(std::string(mid, 3), data.substr(5000, 3));
    // Past the end there is nothing, not the bytes of the next entry.
    stream->clear();
    // Position 20050 lies 50 bytes beyond the data; the read there must deliver 0 bytes.
    stream->seekg(static_cast<std::streamoff>(data.size()) + 50, std::ios::beg);
    char past[16];
    stream->read(past, sizeof past);
    EXPECT_EQ(stream->gcount(), 0);
    stream->Close();
    stream->Close();  // a second close does nothing
  }
}

// Asking for the position is allowed where moving is not. tellp counts the bytes handed in, so it
// gives 3 for the deflated entry too, whatever deflate has put out so far.
TEST_F(PackageStreamTest, DirectWriteStreamRefusesToSeek) {
  auto package = factory().CreatePackage(Path("noseek.ucf"), "application/x-test", true);
  for (uint32_t method : {pkg::kPkgMethodStored, pkg::kPkgMethodDeflated}) {
    auto file = package->GetFile(method == 0 ? "s" : "d", false);
    file->SetCompressionMethod(method);
    auto stream = file->OpenStream(pkg::kPkgModeOut, false);
    stream->write("abc", 3);
    EXPECT_EQ(stream->tellp(), 3);
    EXPECT_EQ(CodeOf([&] {
                // The mask is set inside the lambda so that the refused seek comes out as an
                // exception, from which CodeOf takes the code.
                stream->exceptions(std::ios::badbit);
                stream->seekp(0);
              }),
              pkg::kErrUnsupportedOperation);
    // The refused seek leaves badbit set, so the state is reset before the stream is closed.
    stream->clear();
    stream->Close();
  }
}

TEST_F(PackageStreamTest, CorruptDataIsCode31) {
  const std::string path = Path("corrupt.ucf");
  const std::string data = pkgtest::RandomBytes(50000, 9);
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    pkgtest::WriteEntry(*package, "d", data, pkg::kPkgMethodDeflated);
    pkgtest::WriteEntry(*package, "s", data, pkg::kPkgMethodStored);
    package->CommitUpdate();
  }
  std::string bytes = testsupport::ReadFile(path);
  // Flip one byte inside each entry's data.
  const size_t d_at = bytes.find("PK\3\4", 1) + 30 + 1 + 2000;
  const size_t s_at = bytes.find("PK\3\4", d_at) + 30 + 1 + 2000;
  bytes[d_at] = static_cast<char>(bytes[d_at] ^ 0x55);
  bytes[s_at] = static_cast<char>(bytes[s_at] ^ 0x55);
  testsupport::WriteFile(path, bytes);
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  // The stored entry has no deflate stream to break, so its damage shows up only in the CRC, yet
  // it gives the same code.
  for (const char* name : {"d", "s"}) {
    EXPECT_EQ(CodeOf([&] { pkgtest::ReadEntry(*package, name); }), pkg::kErrDecompressing)
        << name;
  }
}

TEST_F(PackageStreamTest, TruncatedDeflateDataIsCode31) {
  const std::string path = Path("cut.ucf");
  {
    auto package = factory().CreatePackage(path, "application/x-test", true);
    pkgtest::WriteEntry(*package, "d", pkgtest::RandomBytes(50000, 10), pkg::kPkgMethodDeflated);
    package->CommitUpdate();
  }
  // The record claims half the compressed bytes.
  std::string out;
  // "d" is the last entry, so rfind lands on its central directory record, where the compressed
  // size is at offset 20. The local header keeps the right size; the error expected below
  // therefore means that the reader goes by the central record.
  ASSERT_EQ(pkgtest::RunPython("import sys, struct\n"
                               "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                               "cd = data.rfind(b'PK\\x01\\x02')\n"
                               "(size,) = struct.unpack_from('<I', data, cd + 20)\n"
                               "struct.pack_into('<I', data, cd + 20, size // 2)\n"
                               "open(sys.argv[1], 'wb').write(data)\n",
                               path, &out),
            0)
      << out;
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(CodeOf([&] { pkgtest::ReadEntry(*package, "d"); }), pkg::kErrDecompressing);
}

TEST_F(PackageStreamTest, InflationStopsAtTheRecordedSize) {
  // A record that claims fewer bytes than the data inflates to.
  const std::string path = Path("bomb.zip");
  std::string out;
  // Offset 24 of the central record is the uncompressed size. It is set to 10 while the data
  // inflates to 100000, and the read must end in an error rather than hand over more than the
  // record claims.
  ASSERT_EQ(pkgtest::RunPython(
                "import sys, zipfile, struct\n"
                "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                "    z.writestr(zipfile.ZipInfo('mimetype'), 'application/x-test')\n"
                "    z.writestr('big', b'\\0' * 100000, compress_type=zipfile.ZIP_DEFLATED)\n"
                "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                "cd = data.rfind(b'PK\\x01\\x02')\n"
                "struct.pack_into('<I', data, cd + 24, 10)\n"
                "open(sys.argv[1], 'wb').write(data)\n",
                path, &out),
            0)
      << out;
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(CodeOf([&] { pkgtest::ReadEntry(*package, "big"); }), pkg::kErrDecompressing);
}

TEST_F(PackageStreamTest, NonSeekableTargetGetsDataDescriptors) {
  const std::string path = Path("stream.ucf");
  pkgtest::NoSeekFileSystem fs;
  const std::string data = pkgtest::RandomBytes(10000, 11);
  {
    auto package = factory().CreatePackage(path, "application/x-test", true, &fs);
    pkgtest::WriteEntry(*package, "d", data, pkg::kPkgMethodDeflated);
    pkgtest::WriteEntry(*package, "s", data, pkg::kPkgMethodStored);
    pkgtest::WriteEntry(*package, "empty", "", pkg::kPkgMethodDeflated);
    package->CommitUpdate();
  }
  // The writer must not even try to seek: a refused attempt that it recovered from would be
  // counted here.
  EXPECT_EQ(fs.seeks_refused, 0);
  std::string out;
  EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
  EXPECT_EQ(pkgtest::PythonTestZip(path, &out), 0) << out;
  // The descriptor follows the data, at header offset + 30 + name length + compressed size, and
  // begins with the signature 0x08074b50. Its CRC and size are compared with the central
  // directory. "empty" is left out of the loop, and the tools check it instead.
  EXPECT_EQ(pkgtest::RunPython(
                "import sys, zipfile, struct\n"
                "z = zipfile.ZipFile(sys.argv[1])\n"
                "raw = open(sys.argv[1], 'rb').read()\n"
                "for name in ('d', 's'):\n"
                "    i = z.getinfo(name)\n"
                "    assert i.flag_bits & 8, name\n"
                "    end = i.header_offset + 30 + len(name) + i.compress_size\n"
                "    sig, crc, cs, us = struct.unpack_from('<IIII', raw, end)\n"
                "    assert sig == 0x08074b50 and crc == i.CRC and us == i.file_size, name\n",
                path, &out),
            0)
      << out;
  auto package = factory().OpenPackage(path, pkg::kPkgOpenRead);
  EXPECT_EQ(pkgtest::ReadEntry(*package, "d"), data);
  EXPECT_EQ(pkgtest::ReadEntry(*package, "s"), data);
}

TEST_F(PackageStreamTest, DescriptorOptionOnSeekableTarget) {
  struct Case {
    uint32_t option;
    bool descriptor;
  };
  // On a target that can seek, option 2 alone asks for a descriptor; 3 and 0 must leave flag bit 8
  // clear.
  for (const Case& c : {Case{2, true}, Case{3, false}, Case{0, false}}) {
    SCOPED_TRACE(c.option);
    const std::string path = Path("opt" + std::to_string(c.option) + ".ucf");
    pkgtest::FixedOptions options(c.option, 0, 0);
    {
      auto package =
          factory().CreatePackage(path, "application/x-test", true, nullptr, &options);
      pkgtest::WriteEntry(*package, "d", "hello hello hello", pkg::kPkgMethodDeflated);
      package->CommitUpdate();
    }
    std::string out;
    EXPECT_EQ(pkgtest::UnzipTest(path, &out), 0) << out;
    // The expected flag is pasted into the script as a Python literal, and the comparison comes
    // back as the exit code, 0 for a match.
    EXPECT_EQ(pkgtest::RunPython(
                  "import sys, zipfile\n"
                  "i = zipfile.ZipFile(sys.argv[1]).getinfo('d')\n"
                  "sys.exit(0 if bool(i.flag_bits & 8) == " +
                      std::string(c.descriptor ? "True" : "False") + " else 1)\n",
                  path, &out),
              0)
        << out;
  }
}

}  // namespace
