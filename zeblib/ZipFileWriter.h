// The ZIP engine's archive writers.
//
// ZipFileWriterImpl writes a new archive into one seekable OutputStream, one
// entry at a time: each entry's local header is written with zero sizes and
// patched once its data stream is released, so nothing is buffered. The first
// entry is always the stored "mimetype". CloneZipFileWriterImpl, made by a
// reader's CreateCloneWriter, writes the entries added to it and then copies,
// byte for byte, every entry of its source archive that was neither added
// again nor removed.
//
// Calling order: Start; then AddSubStream per entry, releasing each entry's
// stream before the next; RemoveEntry between entries; then Finish or Abort.
// The writers throw RarerException. A failure that happens while an entry
// stream is being released (when it cannot be thrown) is recorded, and Finish
// then throws it: an archive that was not written in full is never reported
// as finished. The format has no ZIP64: more than 65535 entries, or an archive
// that 32-bit signed positions cannot address, throws instead of writing a
// corrupt archive.
#ifndef ZEBLIB_ZIPFILEWRITER_H_
#define ZEBLIB_ZIPFILEWRITER_H_

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <unordered_set>

#include "zeblib/DosDateTime.h"
#include "zeblib/RefCountedObject.h"
#include "zeblib/Result.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"
#include "zeblib/ZipFileReader.h"

namespace zeblib {

class IZipFileWriter : public RefCountedObject {
 public:
  // 2 when a stream is already held or `stream` is null; 5 when the
  // "mimetype" entry cannot be begun. An empty `mimeType` keeps the
  // writer's own ("application/epub+zip" for a new archive).
  virtual Result Start(const SmartPtr<OutputStream>& stream, const std::string& mimeType) = 0;
  // Begins an entry named MakeZipEntryName(name) and returns the stream for
  // its data; `dateTime` may be null (0 and 0). Throws for a name that
  // matches, ASCII letters folded, one already written ("mimetype"
  // included) and not removed.
  virtual SmartPtr<OutputStream> AddSubStream(const std::string& name, bool compress, const DosDateTime* dateTime,
                                              uint32_t externalAttributes, const uint8_t* extra, uint16_t extraLength,
                                              const uint8_t* comment, uint16_t commentLength) = 0;
  // Forgets every entry and seeks the output back to its start.
  virtual void Abort() = 0;
  // Throws RarerException for the entry whose stream is still open.
  virtual Result RemoveEntry(const std::string& name) = 0;
  // Writes the central directory and releases the output stream.
  virtual Result Finish() = 0;
};

class ZipFileWriterImpl : public IZipFileWriter {
 public:
  ZipFileWriterImpl() = default;
  ~ZipFileWriterImpl() override;

  Result Start(const SmartPtr<OutputStream>& stream, const std::string& mimeType) override;
  SmartPtr<OutputStream> AddSubStream(const std::string& name, bool compress, const DosDateTime* dateTime,
                                      uint32_t externalAttributes, const uint8_t* extra, uint16_t extraLength,
                                      const uint8_t* comment, uint16_t commentLength) override;
  void Abort() override;
  Result RemoveEntry(const std::string& name) override;
  Result Finish() override;

  // Called by an entry stream as it goes: patches the entry's local header.
  void FinalizeStream(uint32_t byteCount, uint32_t crc);
  // Keeps the first failure for Finish to throw.
  void RecordFailure(const std::string& message);

 protected:
  // An entry still being written cannot be finished: the writer stays as it is.
  void CheckNoEntryOpen() const;
  // A recorded failure makes the archive unusable.
  void CheckNoFailure() const;
  // The output's position, which must be one the format can hold.
  uint32_t OutputPosition();
  void WriteOut(const void* bytes, uint32_t size);
  void SeekOutput(uint32_t position);

  SmartPtr<OutputStream> output_;
  std::string mime_type_;
  std::list<ZipEntryRecord> entries_;
  // The entries' names with ASCII letters folded: readers fold them too, so
  // a second entry under one of them could never be read.
  std::unordered_set<std::string> folded_names_;
  bool entry_open_ = false;
  std::string failure_;

 private:
  void WriteCentralDirectory();
};

class CloneZipFileWriterImpl : public ZipFileWriterImpl {
 public:
  explicit CloneZipFileWriterImpl(SmartPtr<ZipFileReaderImpl> source);
  ~CloneZipFileWriterImpl() override;

  // Always 0. A removed source entry is not copied by Finish.
  Result RemoveEntry(const std::string& name) override;
  Result Finish() override;
  void Abort() override;

 private:
  // `written` holds the folded names of the entries already in the list.
  bool Replaced(const ZipEntryRecord& record, const std::set<std::string>& written) const;
  void CopySourceEntry(const ZipEntryRecord& record);

  SmartPtr<ZipFileReaderImpl> source_;
  std::set<std::string> removed_;  // source names, byte for byte
};

SmartPtr<IZipFileWriter> CreateZipFileWriter();

// Drops a drive prefix ("C:"), turns backslashes into slashes and drops one
// leading slash.
std::string MakeZipEntryName(const std::string& path);

}  // namespace zeblib

#endif  // ZEBLIB_ZIPFILEWRITER_H_
