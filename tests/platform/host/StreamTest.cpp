/*
 * Tests streams at two levels: what the stream classes add on top of a byte source, and how memory
 * and file streams behave from opening to closing. A scripted byte source reports a good state
 * throughout, so any end-of-file or failure state seen with it was set by the stream above it. A
 * short transfer is the signal throughout: it normally means end of file when reading and failure
 * when writing, and injected read faults must show as failure instead. Faults for files are global
 * settings that a stream picks up when it is opened.
 */
#include "platform/host/Stream.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/host/HostIDs.h"
#include "platform/host/StreamUtil.h"
#include "tests/source/HostTest.h"

namespace {

// Answers reads and writes with at most `limit` bytes and remembers seeks.
class ScriptedXferBytes final : public IXferBytes {
 public:
  explicit ScriptedXferBytes(uint32_t limit) : limit_(limit) {}
  uint32_t Read(void* buffer, uint32_t count) override {
    // The limit holds for each call and not in total, so a source of limit 3 can serve 3 bytes
    // again and again.
    const uint32_t n = std::min(count, limit_);
    std::fill_n(static_cast<uint8_t*>(buffer), n, 0xAB);
    return n;
  }
  uint32_t Write(const void*, uint32_t count) override { return std::min(count, limit_); }
  int64_t Seek(int64_t offset, SeekFrom origin) override {
    seeks.push_back({offset, origin});
    // The result is 100 plus the offset whatever the origin, so the test can tell that the value
    // came from here and reached the caller unchanged.
    return 100 + offset;
  }
  void Flush() override { ++flushes; }
  uint32_t GetStreamState() override { return kStreamStateGood; }

  std::vector<std::pair<int64_t, SeekFrom>> seeks;
  int flushes = 0;

 private:
  uint32_t limit_;
};

class StreamTest : public testsupport::HostTest {
 protected:
  // A stream of the memory class whose transfer bytes are replaced by `bytes`.
  static host::QPtr<IQzStream> Over(IXferBytes* bytes, bool reading) {
    // The stream is created empty and its byte source swapped before Open. The test does not
    // delete `bytes` itself and looks at it only while the stream is alive.
    host::QPtr<IQzStream> stream(reading ? host::CreateMemoryStreamRead("")
                                         : host::CreateMemoryStreamWrite());
    host::QPtr<IXferBytesHolder> holder(stream.get(), IID_IXFERBYTESHOLDER);
    holder->SetXferBytes(bytes, kTrue);
    EXPECT_TRUE(stream->Open());
    return stream;
  }
};

TEST_F(StreamTest, BasesPassOriginsThroughAndMarkShortTransfers) {
  // Reading and writing streams go through the same steps; only the state after a short transfer
  // differs.
  for (const bool reading : {true, false}) {
    auto* bytes = new ScriptedXferBytes(3);
    host::QPtr<IQzStream> stream = Over(bytes, reading);
    EXPECT_EQ(stream->Seek(5, kSeekFromStart), 105);
    EXPECT_EQ(stream->Seek(-2, kSeekFromCurrent), 98);
    EXPECT_EQ(stream->Seek(-4, kSeekFromEnd), 96);
    EXPECT_EQ(bytes->seeks, (std::vector<std::pair<int64_t, SeekFrom>>{
                                {5, kSeekFromStart}, {-2, kSeekFromCurrent}, {-4, kSeekFromEnd}}));
    uint8_t buffer[3] = {};
    EXPECT_EQ(stream->XferByte(buffer, 3), 3);
    EXPECT_EQ(stream->GetStreamState(), kStreamStateGood) << "a full transfer";
    uint8_t more[8] = {};
    // 8 bytes are asked for and 3 arrive. For a reader that is the end of the file, for a writer a
    // failure.
    EXPECT_EQ(stream->XferByte(more, 8), 3);
    EXPECT_EQ(stream->GetStreamState(), reading ? kStreamStateEOF : kStreamStateFailure);
    stream->Close();
    EXPECT_EQ(bytes->flushes, 1) << "close flushes";
  }
}

TEST_F(StreamTest, XferHelpersRoundTripAndLeaveValuesAfterAShortRead) {
  host::MemoryXferBytes* written = nullptr;
  host::QPtr<IQzStream> out(host::CreateMemoryStreamWrite(&written));
  int32_t number = -123456;
  bool16 flag = kTrue;
  UID uid = 77;
  out->XferInt32(number);
  out->XferBool(flag);
  out->XferReference(uid);
  // The bytes are in little-endian order: -123456 is 0xFFFE1DC0 and gives C0 1D FE FF, the flag
  // takes one byte, and 77 is 4D followed by three zeros. The length 9 is given because the text
  // contains zero bytes.
  EXPECT_EQ(written->Bytes(), std::string("\xC0\x1D\xFE\xFF\x01\x4D\x00\x00\x00", 9));

  // Seven bytes cover the number (4) and the flag (1) and leave only 2 of the 4 that the reference
  // needs.
  host::QPtr<IQzStream> in(host::CreateMemoryStreamRead(written->Bytes().substr(0, 7)));
  int32_t readNumber = 0;
  bool16 readFlag = kFalse;
  UID readUID = 5;
  in->XferInt32(readNumber);
  in->XferBool(readFlag);
  in->XferReference(readUID);
  EXPECT_EQ(readNumber, number);
  EXPECT_EQ(readFlag, kTrue);
  EXPECT_EQ(readUID, 5u) << "two bytes short: the value stays";
  EXPECT_EQ(in->GetStreamState(), kStreamStateEOF);
}

TEST_F(StreamTest, MemoryStreamFaultsShowInTheStreamState) {
  host::MemoryXferBytes* capped = nullptr;
  host::QPtr<IQzStream> out(host::CreateMemoryStreamWrite(&capped));
  capped->SetWriteCap(4);
  uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(out->XferByte(data, 6), 4);
  EXPECT_EQ(out->GetStreamState(), kStreamStateFailure);
  EXPECT_EQ(capped->Bytes(), std::string("\x01\x02\x03\x04", 4));

  host::MemoryXferBytes* failing = nullptr;
  host::QPtr<IQzStream> in(host::CreateMemoryStreamRead("abcdef", &failing));
  // The first two bytes can be read and the next read gives none, though "cdef" is still there.
  // The state must therefore be failure and not end of file.
  failing->FailReadsAfter(2);
  uint8_t buffer[6];
  EXPECT_EQ(in->XferByte(buffer, 2), 2);
  EXPECT_EQ(in->GetStreamState(), kStreamStateGood);
  EXPECT_EQ(in->XferByte(buffer, 2), 0);
  EXPECT_EQ(in->GetStreamState(), kStreamStateFailure);
}

TEST_F(StreamTest, FileStreamsWriteTruncateAndReadBack) {
  const FVFile file = FVFile::FromUTF8((dir() / "a file.bin").string());
  // The old content is longer than the new, so a stream that did not truncate would leave its tail
  // behind.
  testsupport::WriteFile(dir() / "a file.bin", "old content that is longer");
  {
    host::QPtr<IQzStream> out(StreamUtil::CreateFileStreamWrite(file, 2, FourCC("TEXT"), FourCC("ZEBa")));
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->IsWriting());
    uint8_t data[] = {'n', 'e', 'w'};
    EXPECT_EQ(out->XferByte(data, 3), 3);
    host::QPtr<IFileStreamData> fileData(out.get(), IID_IFILESTREAMDATA);
    ASSERT_TRUE(fileData);
    EXPECT_EQ(fileData->GetFile(), file);
    out->Close();
  }
  EXPECT_EQ(testsupport::ReadFile(dir() / "a file.bin"), "new");
  uint32_t creator = 0;
  uint32_t type = 0;
  // Mind the order: the attributes come back as creator and then type, while CreateFileStreamWrite
  // takes the type first.
  if (file.GetTqFile().GetAttributes(creator, type)) {  // where the file system keeps them
    EXPECT_EQ(type, FourCC("TEXT"));
    EXPECT_EQ(creator, FourCC("ZEBa"));
  }

  host::QPtr<IQzStream> in(StreamUtil::CreateFileStreamRead(file));
  ASSERT_TRUE(in);
  // The file has 3 bytes, so two before the end is position 1. The read of 8 then gets the last
  // two, "ew", and marks the end.
  EXPECT_EQ(in->Seek(-2, kSeekFromEnd), 1);
  uint8_t buffer[8] = {};
  EXPECT_EQ(in->XferByte(buffer, 8), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "ew");
  EXPECT_EQ(in->GetStreamState(), kStreamStateEOF);

  // Opening problems show as an empty pointer: a missing file, a file without a path, and a folder
  // that does not exist are not created or guessed.
  EXPECT_FALSE(StreamUtil::CreateFileStreamRead(FVFile::FromUTF8((dir() / "missing").string())));
  EXPECT_FALSE(StreamUtil::CreateFileStreamRead(FVFile()));
  EXPECT_FALSE(StreamUtil::CreateFileStreamWrite(FVFile::FromUTF8((dir() / "no/such/dir/f").string())));
}

TEST_F(StreamTest, FileStreamFaultsApplyToStreamsOpenedAfterThem) {
  const FVFile file = FVFile::FromUTF8((dir() / "faulty").string());
  uint8_t data[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  host::GetFileStreamFaults().writeLimit = 6;
  {
    host::QPtr<IQzStream> out(StreamUtil::CreateFileStreamWrite(file));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->XferByte(data, 4), 4);
    EXPECT_EQ(out->GetStreamState(), kStreamStateGood);
    // This limit is a total over all writes. The first call used 4 of the 6 bytes, so the second
    // can place 2, and the file ends up as "0123" plus "01".
    EXPECT_EQ(out->XferByte(data, 4), 2) << "a full disk after 6 bytes";
    EXPECT_EQ(out->GetStreamState(), kStreamStateFailure);
  }
  EXPECT_EQ(testsupport::ReadFile(dir() / "faulty"), "012301");

  host::GetFileStreamFaults() = {};
  host::GetFileStreamFaults().readLimit = 3;
  host::QPtr<IQzStream> in(StreamUtil::CreateFileStreamRead(file));
  // The fault is cleared as soon as `in` is open and still applies to it, while `again`, opened
  // later, reads all 6 bytes.
  host::GetFileStreamFaults() = {};
  uint8_t buffer[10] = {};
  EXPECT_EQ(in->XferByte(buffer, 10), 3);
  EXPECT_EQ(in->GetStreamState(), kStreamStateFailure) << "not an end of file";
  host::QPtr<IQzStream> again(StreamUtil::CreateFileStreamRead(file));
  EXPECT_EQ(again->XferByte(buffer, 10), 6) << "streams opened after the fault are whole";
  EXPECT_EQ(again->GetStreamState(), kStreamStateEOF);
}

}  // namespace
