/*
 * Checks that BufferedOutputStream passes data on in whole blocks, and that a write its inner
 * stream cuts short is a lasting failure. The tests keep their own pointer to the inner stream, so
 * they can look at what arrived there while the buffer is in use and after it is gone.
 */
#include "zeblib/BufferedOutputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/zeblib/MemoryStreams.h"

namespace {

using testsupport::MemoryOutputStream;
using zeblib::BufferedOutputStream;
using zeblib::MakeSmart;
using zeblib::SmartPtr;

// Counts the writes that reach it.
class CountingStream : public MemoryOutputStream {
 public:
  using MemoryOutputStream::MemoryOutputStream;
  uint32_t Write(const void* buffer, uint32_t count) override {
    ++writes;
    return MemoryOutputStream::Write(buffer, count);
  }
  int writes = 0;
};

TEST(BufferedOutputStreamTest, GathersSmallWritesIntoBlocks) {
  auto inner = MakeSmart<CountingStream>();
  std::string expected;
  {
    auto buffered = MakeSmart<BufferedOutputStream>(inner, 100);
    for (int i = 0; i < 50; ++i) {
      ASSERT_EQ(buffered->Write("0123456789", 10), 10u);
      expected += "0123456789";
    }
    // 50 writes of 10 bytes make 500, which is five blocks with nothing left over.
    EXPECT_EQ(inner->writes, 5);  // one per full block of 100
    ASSERT_EQ(buffered->Write("tail", 4), 4u);
    expected += "tail";
    // The position counts held bytes too: 500 passed on and 4 still in the buffer.
    EXPECT_EQ(buffered->Tell(), 504);  // what it holds goes first
    EXPECT_TRUE(buffered->Seek(0, zeblib::kSeekBegin));
    ASSERT_EQ(buffered->Write("X", 1), 1u);
    expected[0] = 'X';
  }  // the last byte goes when the stream does
  EXPECT_EQ(inner->Data(), expected);
}

TEST(BufferedOutputStreamTest, AShortWriteStaysAFailure) {
  auto inner = MakeSmart<MemoryOutputStream>(150);
  auto buffered = MakeSmart<BufferedOutputStream>(inner, 100);
  const std::string block(100, 'a');
  EXPECT_EQ(buffered->Write(block.data(), 100), 100u);
  EXPECT_EQ(buffered->Write(block.data(), 60), 60u);  // held, not yet short
  // The inner stream takes 150 bytes: the first block fills 100, so only 50 of the 60 held bytes
  // fit.
  EXPECT_FALSE(buffered->Flush());
  EXPECT_EQ(buffered->Write(block.data(), 1), 0u);
  EXPECT_FALSE(buffered->Flush());
  EXPECT_EQ(buffered->Tell(), -1);
  EXPECT_EQ(inner->Data().size(), 150u);
}

}  // namespace
