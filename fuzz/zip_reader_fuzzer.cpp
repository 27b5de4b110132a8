// Feeds arbitrary bytes to the archive reader as an archive: opens it, lists
// it, reads every entry to its end directly and through a temporary file or
// memory, and clones it into memory, which copies every entry's raw bytes
// again.
//
// What it asserts: an entry read to its end without failure has the size and
// CRC-32 of its record; both ways of reading give the same bytes; the last
// bytes after a seek from the end are the end of the whole read; and a clone
// that finishes reopens with the same names, each with the same bytes, and
// reads whole no entry that did not read whole from the source.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/ZipFileReader.h"
#include "zeblib/ZipFileWriter.h"
#include "zeblib/ZipFormat.h"

namespace {

using fuzzsupport::Check;

// The whole entry, or false when the stream reported a failure.
bool ReadWhole(zeblib::InputStream& stream, std::string& out) {
  char buffer[4096];
  while (uint32_t n = stream.Read(buffer, sizeof buffer)) out.append(buffer, n);
  return !stream.ReadFailed();
}

// Every entry the reader reads whole, by name.
std::map<std::string, std::string> ReadEntries(zeblib::ZipFileReaderImpl& reader) {
  std::map<std::string, std::string> good;
  for (uint32_t i = 0; i < reader.GetEntryCount(); ++i) {
    std::string name;
    if (reader.GetEntry(i, name, nullptr).Failed()) break;
    const zeblib::ZipEntryRecord* record = reader.FindRecord(name);
    Check(record != nullptr);
    std::string read[2];
    bool whole[2] = {false, false};
    for (int direct = 0; direct < 2; ++direct) {
      zeblib::SmartPtr<zeblib::InputStream> stream = reader.OpenEntryStream(name, direct == 1);
      if (!stream) continue;
      whole[direct] = ReadWhole(*stream, read[direct]);
      if (!whole[direct]) continue;
      Check(read[direct].size() == record->uncompressed_size);
      Check(fuzzsupport::Crc32(read[direct]) == record->crc32);
    }
    if (whole[0] && whole[1]) Check(read[0] == read[1]);
    if (!whole[0]) continue;
    // The stream that is not direct can seek; the engine's origin 2 counts
    // back from the end.
    zeblib::SmartPtr<zeblib::InputStream> stream = reader.OpenEntryStream(name, false);
    Check(stream != nullptr);
    if (read[0].size() >= 3) {
      Check(stream->Seek(3, zeblib::kSeekEnd));
      std::string tail;
      Check(ReadWhole(*stream, tail) && tail == read[0].substr(read[0].size() - 3));
    }
    good.emplace(name, read[0]);
  }
  return good;
}

bool IsMimetype(const std::string& name) { return zeblib::zipformat::FoldedName(name) == "mimetype"; }

// The names in order; with `own_mimetype`, as a clone lists them: its own
// "mimetype" first, then the others.
std::vector<std::string> Names(zeblib::ZipFileReaderImpl& reader, bool own_mimetype) {
  std::vector<std::string> names;
  if (own_mimetype) names.push_back("mimetype");
  std::string name;
  for (uint32_t i = 0; reader.GetEntry(i, name, nullptr).IsOk(); ++i) {
    if (!own_mimetype || !IsMimetype(name)) names.push_back(name);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reader = zeblib::MakeSmart<zeblib::ZipFileReaderImpl>();
  auto input = zeblib::MakeSmart<testsupport::MemoryInputStream>(std::string(reinterpret_cast<const char*>(data), size));
  if (reader->Open(input).Failed() && reader->GetEntryCount() == 0) return 0;
  const std::map<std::string, std::string> good = ReadEntries(*reader);

  auto output = zeblib::MakeSmart<testsupport::MemoryOutputStream>();
  zeblib::SmartPtr<zeblib::IZipFileWriter> writer = reader->CreateCloneWriter();
  if (!writer) return 0;
  try {
    if (writer->Start(output, reader->GetMimeType()).Failed() || writer->Finish().Failed()) return 0;
  } catch (const std::exception&) {
    return 0;  // refusing to copy a damaged source is the expected outcome
  }
  auto copy = zeblib::MakeSmart<zeblib::ZipFileReaderImpl>();
  Check(copy->Open(zeblib::MakeSmart<testsupport::MemoryInputStream>(output->Data())).IsOk());
  Check(Names(*copy, false) == Names(*reader, true));
  const std::map<std::string, std::string> copied = ReadEntries(*copy);
  for (const auto& [name, bytes] : good) {
    if (IsMimetype(name)) continue;  // the clone writes its own
    auto found = copied.find(name);
    Check(found != copied.end() && found->second == bytes);
  }
  for (const auto& [name, bytes] : copied) Check(IsMimetype(name) || good.count(name) != 0);
  return 0;
}
