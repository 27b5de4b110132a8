// Feeds arbitrary bytes to the archive reader as an archive: opens it, lists
// it, reads every entry to its end (directly and through a temporary file, as
// the first byte chooses), and clones it into memory, which copies every
// entry's raw bytes again.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/ZipFileReader.h"
#include "zeblib/ZipFileWriter.h"

namespace {

void Drain(zeblib::InputStream& stream) {
  char buffer[4096];
  while (stream.Read(buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool direct = data[0] & 1;
  const bool clone = data[0] & 2;
  auto reader = zeblib::CreateZipFileReader();
  auto input =
      zeblib::MakeSmart<testsupport::MemoryInputStream>(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (reader->Open(input).Failed() && reader->GetEntryCount() == 0) return 0;
  for (uint32_t i = 0; i < reader->GetEntryCount(); ++i) {
    std::string name;
    zeblib::ZipEntryInfo info;
    if (reader->GetEntry(i, name, &info).Failed()) break;
    if (auto stream = reader->OpenEntryStream(name, direct)) Drain(*stream);
  }
  if (clone) {
    if (auto writer = reader->CreateCloneWriter()) {
      try {
        if (writer->Start(zeblib::MakeSmart<testsupport::MemoryOutputStream>(), "").IsOk()) {
          static_cast<void>(writer->Finish());  // a damaged source may fail to copy
        }
      } catch (const std::exception&) {
        // Refusing to copy a damaged source is the expected outcome.
      }
    }
  }
  return 0;
}
