// Entry streams of a ZIP package.
//
// A read stream takes stored bytes as they are and deflated bytes through
// zlib's raw inflate, from the package file or, once the entry has one, from
// its temporary file. Reading stops at the entry's recorded size, and every
// read that reaches the end from position 0 checks the CRC-32 and the size
// against the record (kErrDecompressing on a mismatch), also when the record
// says 0 bytes and also after seeks: only the bytes a seek skipped go
// unchecked. A stored entry whose two sizes differ does not open. Seeking in
// deflated data first copies the entry, inflated and checked, into its
// temporary file.
//
// A write stream writes either straight into the package's update target
// (local header with the first byte, raw deflate or a stored copy, the final
// sizes, CRC-32 and data descriptor at close; such a stream cannot seek,
// kErrUnsupportedOperation) or into the entry's temporary file, from which the update later
// copies it. Each stream shares ownership of the file it works on and holds
// a reference to its entry.
#ifndef PKG_ZIP_ZIPPKGSTREAM_H_
#define PKG_ZIP_ZIPPKGSTREAM_H_

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <streambuf>

#include "pkg/BasePkgStream.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZpDeflateStates.h"

namespace pkg {
class IPkgFSFile;
}

namespace pkg::zip {

class ZipPkgFile;

// Where a stream's bytes are and the zlib state that moves them.
class ZipPkgStreamData {
 public:
  // Compressed bytes move between the file and zlib in blocks of this size:
  // smaller ones cost a file call (and a seek) per few KiB.
  static constexpr size_t kBlockSize = 64 * 1024;

  ZipPkgStreamData() = default;
  virtual ~ZipPkgStreamData();
  ZipPkgStreamData(const ZipPkgStreamData&) = delete;
  ZipPkgStreamData& operator=(const ZipPkgStreamData&) = delete;

  void StartInflate();
  void StartDeflate();
  void EndInflate();
  // Up to n bytes of entry data; 0 at the end.
  size_t Read(char* buffer, size_t n);
  // Returns the bytes taken (fewer only when deflate failed).
  size_t Write(const char* buffer, size_t n);
  // Ends the zlib states; returns the status that counts (0 success).
  int Finish();

  // Reads of archive data from position 0 to the end check the size and
  // CRC-32 against these.
  void ExpectData(uint64_t size, uint32_t crc);
  // The next read starts at this entry position: checking starts over at 0,
  // goes on where it stopped, and pauses anywhere else.
  void Repositioned(uint64_t logical);
  // The data no longer comes from the archive.
  void StopChecking() { verify_ = check_ = false; }

  std::shared_ptr<IPkgFSFile> file;
  // Where StartDeflate takes its state from and Finish gives it back.
  std::shared_ptr<ZpDeflateStates> deflate_states;
  uint32_t method = 0;
  bool plain = false;
  uint64_t data_start = 0;
  uint64_t position = 0;
  uint64_t end = 0;

 private:
  size_t ReadStored(char* buffer, size_t n);
  size_t ReadInflated(char* buffer, size_t n);
  size_t Fill();
  void WriteOut(const unsigned char* bytes, size_t n);
  void Delivered(const char* bytes, size_t n);
  void CheckAtEnd();

  // Made on first use for compressed input or output: `wanted` bytes, at
  // most kBlockSize, so a small entry's read does not take a whole block.
  unsigned char* Block(size_t wanted);
  std::unique_ptr<unsigned char[]> block_;
  size_t block_size_ = 0;
  std::unique_ptr<z_stream> inflate_;
  std::unique_ptr<z_stream> deflate_;
  int inflate_status_ = Z_OK;
  int deflate_status_ = Z_OK;
  bool deflate_took_input_ = false;

  bool verify_ = false;  // the record's size and CRC-32 apply
  bool check_ = false;   // counting from position 0 up to here
  uint64_t expected_size_ = 0;
  uint32_t expected_crc_ = 0;
  uint64_t delivered_ = 0;
  uint32_t running_crc_ = 0;
};

class ZipPkgStreamBuf : public std::streambuf {
 public:
  // direct: a write stream that writes straight into the update target.
  ZipPkgStreamBuf(ZipPkgFile* entry, uint32_t mode, bool raw, bool direct);
  ~ZipPkgStreamBuf() override;

  // Finishes the data: ends zlib, settles sizes. A second call does nothing.
  void Finish();
  bool IsOpen() const { return open_; }
  bool IsWriter() const { return (mode_ & kPkgModeOut) != 0; }
  bool IsDirect() const { return IsWriter() && !on_temp_; }
  // The file position after the last data byte.
  uint64_t DataEnd() const { return data_.end; }

 protected:
  int_type overflow(int_type c) override;
  int_type underflow() override;
  std::streamsize xsgetn(char_type* s, std::streamsize n) override;
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;
  pos_type seekoff(off_type off, std::ios_base::seekdir way,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  static constexpr int kPutBack = 4;
  static constexpr int kGetBuffer = 6;

  void CheckAttached() const;
  void OpenOnTempFile();
  void OpenOnArchive();
  void WriteLocalHeader();
  std::streamsize PutData(const char_type* s, std::streamsize n);
  void SwitchToTempFile();
  pos_type SeekTo(int64_t target);
  int64_t Current() const;

  ZipPkgFile* entry_;  // counted by the owning stream
  uint32_t mode_;
  bool raw_;
  bool open_ = false;
  bool on_temp_;
  char buffer_[kPutBack + kGetBuffer];
  uint64_t logical_ = 0;
  uint64_t length_ = 0;
  ZipPkgStreamData data_;
};

class ZipPkgStream : public BasePkgStream {
 public:
  ZipPkgStream(ZipPkgFile* entry, uint32_t mode, bool raw, bool direct);
  ~ZipPkgStream() override;

  void Close() override;
  IPkgFile* GetFile() const override;

  bool IsWriter() const { return buffer_.IsWriter(); }
  bool IsDirect() const { return buffer_.IsDirect(); }
  uint64_t DataEnd() const { return buffer_.DataEnd(); }

 private:
  std::shared_ptr<IPkgFile> entry_ref_;
  ZipPkgFile* entry_;
  ZipPkgStreamBuf buffer_;
  bool closed_ = false;
};

}  // namespace pkg::zip

#endif  // PKG_ZIP_ZIPPKGSTREAM_H_
