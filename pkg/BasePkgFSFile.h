// The library's open file and file name, over the C runtime's stdio.
//
// A BasePkgFSFile owns its stdio stream and closes it at the latest when it
// is destroyed (a failure there is swallowed). Offsets are 64-bit.
//
// It keeps the position itself, so a seek to where the file already is
// costs nothing: streams that share a file position it before every read
// and write, and each stdio seek would flush the buffer. The seek stdio
// needs between a write and a read, or a read and a write, is made then.
#ifndef PKG_BASEPKGFSFILE_H_
#define PKG_BASEPKGFSFILE_H_

#include <stdio.h>

#include <memory>
#include <string>

#include "pkg/IPkgFileSystem.h"

namespace pkg {

class BasePkgFSFileName : public IPkgFSFileName {
 public:
  BasePkgFSFileName(IPkgFileSystem* file_system, std::string utf8_path)
      : file_system_(file_system), path_(std::move(utf8_path)) {}

  IPkgFileSystem* GetFileSystem() const override { return file_system_; }
  std::string GetName() const override { return path_; }

 private:
  IPkgFileSystem* file_system_;  // not owned
  std::string path_;
};

class BasePkgFSFile : public IPkgFSFile {
 public:
  // Opens the named file. Modes (at-end and binary bits ignored): 1 "rb",
  // 2 and 18 "wb", 3 "r+b", 19 "w+b"; any other is a PackageIOException
  // kErrUnsupportedOperation. A failed open is kErrRuntime.
  BasePkgFSFile(IPkgFileSystem* file_system, std::shared_ptr<IPkgFSFileName> name, uint32_t mode);
  // Takes over a stream that is already open.
  BasePkgFSFile(IPkgFileSystem* file_system, std::shared_ptr<IPkgFSFileName> name, uint32_t mode,
                FILE* stream);
  ~BasePkgFSFile() override;
  BasePkgFSFile(const BasePkgFSFile&) = delete;
  BasePkgFSFile& operator=(const BasePkgFSFile&) = delete;

  // The stdio mode for an open mode, or null when the mode is refused.
  static const char* StdioMode(uint32_t mode);

  uint32_t GetOpenMode() const override { return mode_; }
  void Close() override;
  uint32_t Read(void* buffer, int32_t count) override;
  void Write(const void* buffer, int32_t count) override;
  void Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  void Flush() override;
  void Truncate(int64_t length) override;
  uint32_t GetCapabilities() const override { return kPkgCapAll; }
  IPkgFileSystem* GetFileSystem() const override { return file_system_; }
  std::shared_ptr<IPkgFSFileName> GetFileName() const override { return name_; }

 private:
  FILE* Stream();  // the open stream, or a kErrRuntime failure once closed
  enum class LastUse { kNone, kRead, kWrite };
  // Seeks to position_ when the stream last went the other way.
  void Turn(LastUse next);
  void SeekStream(int64_t offset, int whence);

  IPkgFileSystem* file_system_;  // not owned
  std::shared_ptr<IPkgFSFileName> name_;
  uint32_t mode_;
  FILE* stream_ = nullptr;
  bool open_ = false;
  int64_t position_ = -1;  // -1 when not known
  LastUse last_use_ = LastUse::kNone;
};

}  // namespace pkg

#endif  // PKG_BASEPKGFSFILE_H_
