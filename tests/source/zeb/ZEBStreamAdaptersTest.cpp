// Host streams over library streams and library streams over host streams,
// with short transfers injected on either side.
#include "source/components/zeb/ZEBStreamAdapters.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/source/zeb/ZEBHostTest.h"
#include "tests/zeblib/MemoryStreams.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/PackageUtils.h"
#include "zeblib/StreamFactories.h"

namespace {

using testsupport::MemoryInputStream;
using testsupport::MemoryOutputStream;
using zeblib::MakeSmart;
using zeblib::SmartPtr;

// Sends known bytes through the adapters in both directions and compares the data that arrives,
// the stream state and the messages in the assert log. HostReader and HostWriter wrap library
// streams as host streams, and their QPtr takes over the returned reference; for the other
// direction the tests wrap host memory streams directly. Faults are injected in the memory stream
// beneath an adapter, so what is tested is how the adapter passes them on. The log counts as part
// of the result: ordinary seeks must leave it empty, and misuse must leave exact messages.
class ZEBStreamAdaptersTest : public zebtest::ZEBHostTest {
 protected:
  static host::QPtr<IQzStream> HostReader(zeblib::InputStream* stream) {
    return host::QPtr<IQzStream>(zeb::CreateQzStreamForZEBLibInputStream(stream));
  }
  static host::QPtr<IQzStream> HostWriter(zeblib::OutputStream* stream) {
    return host::QPtr<IQzStream>(zeb::CreateQzStreamForZEBLibOutputStream(stream));
  }
  // The pointer is borrowed from the stream and stays valid while that stream lives. The holder is
  // released on return, so it keeps nothing alive for the caller.
  static IXferBytes* XferBytesOf(IQzStream* stream) {
    host::QPtr<IXferBytesHolder> holder(stream, IID_IXFERBYTESHOLDER);
    return holder ? holder->GetXferBytes() : nullptr;
  }
};

// Zero checks that an empty stream still reports its end, and 1023, 1024 and 1025 lie on both
// sides of a 1024-byte block. The last size is 1048576 bytes.
const size_t kSizes[] = {0, 1, 1023, 1024, 1025, 1 << 20};

TEST_F(ZEBStreamAdaptersTest, EverySizeCrossesBothWaysWithTheEndInTheState) {
  for (size_t size : kSizes) {
    // The size doubles as the seed, so the data of a given size is the same in every run.
    const std::string data = ziptest::Random(size, static_cast<uint32_t>(size));
    {
      auto library = MakeSmart<MemoryInputStream>(data);
      host::QPtr<IQzStream> reader = HostReader(library.Get());
      ASSERT_TRUE(reader) << size;
      EXPECT_EQ(GetClass(reader.get()), kZEBImportStreamBoss);
      EXPECT_TRUE(reader->IsReading());
      EXPECT_EQ(ReadAll(reader.get()), data) << size;
      EXPECT_EQ(reader->GetStreamState(), kStreamStateEOF) << size;
    }
    {
      auto library = MakeSmart<MemoryOutputStream>();
      host::QPtr<IQzStream> writer = HostWriter(library.Get());
      ASSERT_TRUE(writer) << size;
      EXPECT_EQ(GetClass(writer.get()), kZEBExportStreamBoss);
      EXPECT_TRUE(WriteAll(writer.get(), data)) << size;
      EXPECT_EQ(writer->GetStreamState(), kStreamStateGood) << size;
      // The host stream is released before the count is read. A count of 1 then means that only
      // the local pointer still holds the library stream.
      writer.reset();
      EXPECT_EQ(library->RefCount(), 1) << "the host stream let go of the library stream";
      EXPECT_EQ(library->Data(), data) << size;
    }
    {
      host::QPtr<IQzStream> host(host::CreateMemoryStreamRead(data));
      SmartPtr<zeblib::InputStream> library = zeb::CreateZEBLibInputStreamForQzStream(host.get());
      ASSERT_TRUE(library) << size;
      EXPECT_EQ(ziptest::ReadAll(*library), data) << size;
      EXPECT_FALSE(library->ReadFailed()) << size;
    }
    {
      // The pointer gives a view into the bytes that belong to the host stream, so it must not be
      // used once that stream is gone.
      host::MemoryXferBytes* bytes = nullptr;
      host::QPtr<IQzStream> host(host::CreateMemoryStreamWrite(&bytes));
      SmartPtr<zeblib::OutputStream> library = zeb::CreateZEBLibOutputStreamForQzStream(host.get());
      ASSERT_TRUE(library) << size;
      EXPECT_EQ(library->Write(data.data(), static_cast<uint32_t>(data.size())), size);
      EXPECT_EQ(bytes->Bytes(), data) << size;
    }
  }
}

TEST_F(ZEBStreamAdaptersTest, AFileStreamReadsTheSameInEveryChunkSize) {
  const std::string data = ziptest::Text(20000);
  testsupport::WriteFile(dir() / "data.txt", data);
  // For 20000 bytes, chunks of 7 leave a last transfer of 1 byte, while chunks of 5000 fit exactly
  // four times. In the second case no read comes up short with data in it, and the end still has
  // to be reported. A new file stream per size starts the reading at the beginning again.
  for (int32_t chunk : {1, 7, 1024, 5000}) {
    SmartPtr<zeblib::InputStream> file = zeblib::CreateInputStreamForFile(File(dir() / "data.txt"));
    ASSERT_TRUE(file);
    host::QPtr<IQzStream> reader = HostReader(file.Get());
    EXPECT_EQ(ReadAll(reader.get(), chunk), data) << chunk;
    EXPECT_EQ(reader->GetStreamState(), kStreamStateEOF) << chunk;
  }
}

TEST_F(ZEBStreamAdaptersTest, ShortTransfersShowAsFailureOnBothSides) {
  const std::string data = ziptest::Random(3000, 3);
  {
    auto library = MakeSmart<MemoryInputStream>(data);
    // Of 3000 bytes, 500 arrive before the failure. The state must then say failure and not end,
    // or a caller would take the first 500 bytes for the whole content.
    library->FailAfter(500);
    host::QPtr<IQzStream> reader = HostReader(library.Get());
    EXPECT_EQ(ReadAll(reader.get()), data.substr(0, 500));
    EXPECT_EQ(reader->GetStreamState(), kStreamStateFailure) << "a failed read is no end";
  }
  {
    auto library = MakeSmart<MemoryOutputStream>(100);
    host::QPtr<IQzStream> writer = HostWriter(library.Get());
    // XferByte takes a pointer to writable bytes even when it writes to the stream, so the
    // constant data is copied first.
    std::string copy = data;
    // The library stream has room for 100 of the 300 bytes. The short count is returned as it is,
    // and the state also turns to failure.
    EXPECT_EQ(writer->XferByte(reinterpret_cast<uint8_t*>(copy.data()), 300), 100);
    EXPECT_EQ(writer->GetStreamState(), kStreamStateFailure);
  }
  {
    host::MemoryXferBytes* bytes = nullptr;
    host::QPtr<IQzStream> host(host::CreateMemoryStreamRead(data, &bytes));
    bytes->FailReadsAfter(500);
    SmartPtr<zeblib::InputStream> library = zeb::CreateZEBLibInputStreamForQzStream(host.get());
    auto sink = MakeSmart<MemoryOutputStream>();
    // A plain short read could pass for the end of the data. CopyStream can answer with an I/O
    // error because the adapter reports the failure through ReadFailed. The bytes read before it
    // have still reached the sink.
    EXPECT_EQ(zeblib::CopyStream(library.Get(), sink.Get()), zeblib::kResultIOError);
    EXPECT_TRUE(library->ReadFailed());
    EXPECT_EQ(sink->Data(), data.substr(0, 500));
  }
  {
    host::MemoryXferBytes* bytes = nullptr;
    host::QPtr<IQzStream> host(host::CreateMemoryStreamWrite(&bytes));
    bytes->SetWriteCap(100);
    SmartPtr<zeblib::OutputStream> library = zeb::CreateZEBLibOutputStreamForQzStream(host.get());
    EXPECT_EQ(library->Write(data.data(), 300), 100u);
  }
}

TEST_F(ZEBStreamAdaptersTest, HostSeeksReachTheLibraryStreamWithItsOrigins) {
  auto library = MakeSmart<MemoryInputStream>("0123456789");
  host::QPtr<IQzStream> reader = HostReader(library.Get());
  struct Case {
    int64_t offset;
    SeekFrom origin;
    int64_t position;
  };
  // The rows run on one stream, each from where the last one stopped: 3, then 3 + 2 = 5, then 10 -
  // 4 = 6, then the end at 10, which is a valid position. 11 is past the end and answers -1. The
  // low 32 bits of 1 << 32 are zero, so cutting the offset down to 32 bits would turn it into a
  // successful seek to the start.
  const Case cases[] = {{3, kSeekFromStart, 3}, {2, kSeekFromCurrent, 5}, {-4, kSeekFromEnd, 6},
                        {0, kSeekFromEnd, 10},  {11, kSeekFromStart, -1}, {int64_t{1} << 32, kSeekFromStart, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(reader->Seek(c.offset, c.origin), c.position) << c.offset << "/" << c.origin;
  }
  EXPECT_TRUE(host::AssertLog::Records().empty());

  // 3 is none of the three origins used above. The offset is then counted from the start and one
  // message is logged; the byte read next, '2', confirms that the stream really moved there.
  EXPECT_EQ(reader->Seek(2, static_cast<SeekFrom>(3)), 2) << "taken from the start";
  EXPECT_EQ(host::AssertLog::Messages(),
            std::vector<std::string>{"ZEBLibInputStreamXferBytes::Seek: invalid origin"});
  uint8_t byte = 0;
  EXPECT_EQ(reader->XferByte(&byte, 1), 1);
  EXPECT_EQ(byte, '2');

  // A seek after the end leaves the end behind.
  EXPECT_EQ(ReadAll(reader.get()), "3456789");
  EXPECT_EQ(reader->GetStreamState(), kStreamStateEOF);
  EXPECT_EQ(reader->Seek(-1, kSeekFromEnd), 9);
  EXPECT_EQ(reader->GetStreamState(), kStreamStateGood);
}

TEST_F(ZEBStreamAdaptersTest, LibrarySeeksReachTheHostStreamWithItsOrigins) {
  host::QPtr<IQzStream> host(host::CreateMemoryStreamRead("0123456789"));
  SmartPtr<zeblib::InputStream> library = zeb::CreateZEBLibInputStreamForQzStream(host.get());
  struct Case {
    int32_t offset;
    uint32_t origin;
    bool reached;
    int32_t position;
  };
  // Positions again build on each other: 4, then 7, then 10 - 2 = 8. Moving back 20 from 8 would
  // give -12, so that seek fails and the position stays at 8.
  const Case cases[] = {{4, zeblib::kSeekBegin, true, 4},   {3, zeblib::kSeekCurrent, true, 7},
                        {-2, zeblib::kSeekEnd, true, 8},    {-20, zeblib::kSeekCurrent, false, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(library->Seek(c.offset, c.origin), c.reached) << c.offset;
    EXPECT_EQ(library->Tell(), c.position) << c.offset;
  }
  EXPECT_TRUE(library->Rewind());
  EXPECT_EQ(library->Tell(), 0);
  EXPECT_TRUE(host::AssertLog::Records().empty());

  EXPECT_TRUE(library->Seek(5, 7));
  EXPECT_EQ(library->Tell(), 5) << "taken from the start";
  host::QPtr<IQzStream> sink(host::CreateMemoryStreamWrite());
  SmartPtr<zeblib::OutputStream> output = zeb::CreateZEBLibOutputStreamForQzStream(sink.get());
  // The output adapter treats an unknown origin as the input adapter does and logs the same text,
  // which is why the message is expected twice.
  EXPECT_TRUE(output->Seek(0, 9));
  EXPECT_EQ(host::AssertLog::Messages(), (std::vector<std::string>{"ZipOutStreamAdaptor::Seek: invalid origin",
                                                                   "ZipOutStreamAdaptor::Seek: invalid origin"}));
}

TEST_F(ZEBStreamAdaptersTest, TransferBytesRefuseTheOtherDirection) {
  auto input = MakeSmart<MemoryInputStream>("abc");
  auto output = MakeSmart<MemoryOutputStream>();
  host::QPtr<IQzStream> reader = HostReader(input.Get());
  host::QPtr<IQzStream> writer = HostWriter(output.Get());
  char buffer[3] = {'x', 'y', 'z'};
  EXPECT_EQ(XferBytesOf(writer.get())->Read(buffer, 3), 0u);
  EXPECT_EQ(XferBytesOf(reader.get())->Write(buffer, 3), 0u);
  // A write stream answers 0 to a seek without logging anything: the list below holds just the two
  // messages from the wrong-way Read and Write.
  EXPECT_EQ(writer->Seek(2, kSeekFromStart), 0) << "a write stream does not move";
  EXPECT_TRUE(WriteAll(writer.get(), "12"));
  EXPECT_EQ(writer->Seek(0, kSeekFromStart), 0);
  EXPECT_EQ(host::AssertLog::Messages(),
            (std::vector<std::string>{"ZEBLibOuputStreamXferBytes::Read called on write stream?",
                                      "ZEBLibInputStreamXferBytes::Write called on read stream?"}));
  // The refused calls must not have harmed either stream. The sink holds exactly what WriteAll
  // sent, none of the "xyz" from the buffer, and the reader still delivers its text from the first
  // byte.
  EXPECT_EQ(output->Data(), "12");
  EXPECT_EQ(ReadAll(reader.get()), "abc");
}

TEST_F(ZEBStreamAdaptersTest, NullAndWrongWayStreamsGiveNoAdapter) {
  host::QPtr<IQzStream> reads(host::CreateMemoryStreamRead("abc"));
  host::MemoryXferBytes* bytes = nullptr;
  host::QPtr<IQzStream> writes(host::CreateMemoryStreamWrite(&bytes));
  EXPECT_FALSE(zeb::CreateZEBLibInputStreamForQzStream(nullptr));
  EXPECT_FALSE(zeb::CreateZEBLibOutputStreamForQzStream(nullptr));
  // The direction is checked when the adapter is made, so a stream of the wrong kind gives no
  // adapter at all. The empty byte buffer at the end shows that the check itself wrote nothing.
  EXPECT_FALSE(zeb::CreateZEBLibInputStreamForQzStream(writes.get())) << "reading it would write into it";
  EXPECT_FALSE(zeb::CreateZEBLibOutputStreamForQzStream(reads.get()));
  EXPECT_EQ(zeb::CreateQzStreamForZEBLibInputStream(nullptr), nullptr);
  EXPECT_EQ(zeb::CreateQzStreamForZEBLibOutputStream(nullptr), nullptr);
  EXPECT_TRUE(bytes->Bytes().empty());
}

TEST_F(ZEBStreamAdaptersTest, TransferBytesWithoutAStreamObjectAreDeleted) {
  // The constructor raises the counter and the destructor lowers it, so "live" shows whether the
  // object has been deleted. The transfers do nothing, because this test is about ownership alone.
  struct Counted final : IXferBytes {
    explicit Counted(int* live) : live_(live) { ++*live_; }
    ~Counted() override { --*live_; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    int64_t Seek(int64_t, SeekFrom) override { return 0; }
    void Flush() override {}
    uint32_t GetStreamState() override { return 0; }
    int* live_;
  };
  int live = 0;
  // The call takes over the transfer bytes whether or not it succeeds. With an unknown class it
  // returns null and has already deleted them, so a caller must not delete them again.
  EXPECT_EQ(zeb::CreateQzStreamForXferBytes(0x7E570001, new Counted(&live)), nullptr) << "no such class";
  EXPECT_EQ(live, 0);
  IQzStream* stream = zeb::CreateQzStreamForXferBytes(kZEBImportStreamBoss, new Counted(&live));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(live, 1);
  // On success the stream owns the transfer bytes, and releasing its last reference deletes them
  // with it.
  stream->Release();
  EXPECT_EQ(live, 0);
}

}  // namespace
