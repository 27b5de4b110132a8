// The ZIP readers judged against the world's: archives made by Python's
// zipfile and Info-ZIP's zip, and damaged copies of them (zip_differential.py
// makes them and records what Python's zipfile and unzip list and read),
// read by the job-bag ZIP engine in both stream modes and by the package
// library.
//
// Where both peers read an entry alike, a reader gives those bytes or
// refuses; it never gives bytes that neither peer gives for that name, nor
// lists a name neither peer lists, and the engine's two stream modes agree.
// Known and justified differences are in one table below, with the reason.
//
// The normal run tries a few hundred archives; ZEB_DIFFERENTIAL=long tries
// thousands (ZEB_DIFFERENTIAL_SEED picks another seed).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "pkg/IPackage.h"
#include "pkg/IPkgStream.h"
#include "pkg/PackageException.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/support/TempDir.h"
#include "tests/zeblib/ZipTestSupport.h"
#include "zeblib/ZipFileReader.h"

namespace {

namespace fs = std::filesystem;

// Stored in the same sets as digests. It cannot equal one, since a digest starts with a decimal
// digit.
constexpr char kRefused[] = "refused";

// What one reader made of one archive: the names it lists, and for each name
// it read, the digest of the bytes it gave or kRefused.
struct View {
  bool opened = false;
  // In listing order, with repeated names kept.
  std::vector<std::string> names;
  // A set, because several records may share a name and give different bytes.
  std::map<std::string, std::set<std::string>> reads;
};

struct Archive {
  // Relative to the directory the script writes its archives into.
  std::string file;
  View python;
  View unzip;
};

std::string Digest(const std::string& bytes) {
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  // Room for the longest case: a 20-digit size, two colons, two 8-digit sums and the final NUL
  // make 39.
  char text[40];
  // Compared as plain text with the digests in the peers' file, so the layout has to match the
  // script's. Empty data gives "0:00000000:00000001".
  std::snprintf(text, sizeof text, "%zu:%08lx:%08lx", bytes.size(), crc32_z(0, data, bytes.size()),
                adler32_z(1, data, bytes.size()));
  return text;
}

std::string Unhex(const std::string& hex) {
  std::string out;
  // Takes two digits at a time, so "504b" gives "PK". A lone last digit is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Turns the script's line-based record into one Archive for each "archive" line, with the lines
// after it belonging to that archive. Names travel as hex, so spaces, line breaks and NULs in them
// cannot upset the splitting into words. A file that cannot be opened gives an empty list, which
// the caller's count check catches.
std::vector<Archive> ReadPeers(const fs::path& file) {
  std::vector<Archive> archives;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag, first, second;
    words >> tag >> first >> second;
    if (tag == "archive") {
      archives.push_back(Archive{first, {}, {}});
      continue;
    }
    // Lines ahead of the first archive have nothing to belong to.
    if (archives.empty()) continue;
    Archive& a = archives.back();
    if (tag == "py-open") a.python.opened = first == "ok";
    if (tag == "unzip-open") a.unzip.opened = first == "ok";
    if (tag == "unzip-name") {  // listed, not asked for
      a.unzip.names.push_back(Unhex(first));
      continue;
    }
    // Only "py" and "unzip" lines carry a result. The two open tags handled above, and unknown
    // tags, stop here.
    View* view = tag == "py" ? &a.python : tag == "unzip" ? &a.unzip : nullptr;
    if (view == nullptr) continue;
    const std::string name = Unhex(first);
    // A result also counts as a listing, so the script need not state the name twice.
    view->names.push_back(name);
    view->reads[name].insert(second);
  }
  return archives;
}

// The job-bag ZIP engine, reading each listed name buffered or direct.
View EngineView(const std::string& bytes, bool direct) {
  View view;
  zeblib::SmartPtr<zeblib::ZipFileReaderImpl> reader = zeblib::MakeSmart<zeblib::ZipFileReaderImpl>();
  if (reader->Open(ziptest::MemoryIn(bytes)).Failed()) return view;
  view.opened = true;
  std::string name;
  // The entry count is not consulted: the walk ends at the first index the reader does not accept.
  for (uint32_t i = 0; reader->GetEntry(i, name, nullptr).IsOk(); ++i) {
    view.names.push_back(name);
    // Opened by name and not by index, so a name held by two records is asked for twice, each time
    // through the same lookup.
    zeblib::SmartPtr<zeblib::InputStream> stream = reader->OpenEntryStream(name, direct);
    if (!stream) {
      view.reads[name].insert(kRefused);
      continue;
    }
    const std::string data = ziptest::ReadAll(*stream, 4096);
    // Asked only after the stream is drained, since a failure may appear at any block. Bytes from
    // a read that failed are then recorded as a refusal and not as data.
    view.reads[name].insert(stream->ReadFailed() ? kRefused : Digest(data));
  }
  return view;
}

// The package library, reading each file it lists.
View PackageView(const fs::path& file) {
  View view;
  std::shared_ptr<pkg::IPackage> package;
  try {
    package = pkg::zip::ZipPackageFactory::GetInstance()->OpenPackage(file.string(), pkg::kPkgOpenRead);
  } catch (const pkg::PackageException&) {
    // The view stays unopened and empty, so a refused archive yields no disagreement.
    return view;
  }
  view.opened = true;
  for (auto it = package->GetEntryIterator(nullptr, ""); it->IsValid(); it->Next()) {
    auto entry = it->GetEntry();
    const std::string name = entry->GetName();
    view.names.push_back(name);
    // Folders count as listed but have no data to read.
    if (entry->GetType() != pkg::kPkgEntryFile) continue;
    try {
      auto stream = entry->AsFile()->OpenStream(pkg::kPkgModeIn, false);
      // Makes a broken read throw, so it ends as a refusal below and does not pass for the end of
      // the data. The end itself sets other bits, which must not throw.
      stream->exceptions(std::ios::badbit);
      std::string data;
      char block[4096];
      for (;;) {
        stream->read(block, sizeof block);
        // The last block is usually short, so the count decides: 5000 bytes arrive as 4096, 904
        // and then 0.
        if (stream->gcount() <= 0) break;
        data.append(block, static_cast<size_t>(stream->gcount()));
      }
      view.reads[name].insert(Digest(data));
    } catch (const std::exception&) {
      view.reads[name].insert(kRefused);
    }
  }
  return view;
}

// The central records as the bytes hold them, read leniently from the last
// end record: what the table of known differences looks at.
struct Record {
  std::string name;
  uint16_t version_needed = 0;
  uint16_t flags = 0;
};

struct Layout {
  bool end_found = false;
  uint64_t end_position = 0;
  uint32_t directory_size = 0;
  uint32_t directory_offset = 0;
  // Stays false when no locator stands directly before the end record.
  bool spans_disks = false;  // by its ZIP64 locator
  std::vector<Record> records;

  // As unzip names them: a record with an empty name keeps the name of the
  // record before it.
  int RecordsNamedByUnzip(const std::string& name) const {
    int n = 0;
    std::string previous;
    for (const Record& r : records) {
      if (!r.name.empty()) previous = r.name;
      // With the records "a", "" and "b", the name "a" is counted twice and "b" once.
      n += previous == name;
    }
    return n;
  }
  // Gives the first record with exactly these name bytes, or null. The pointer is into records and
  // lasts only as long as they are unchanged.
  const Record* Find(const std::string& name) const {
    for (const Record& r : records) {
      if (r.name == name) return &r;
    }
    return nullptr;
  }
};

Layout Inspect(const std::string& bytes) {
  Layout layout;
  // Takes the last signature in the file, wherever it stands, without checking that the comment
  // length fits.
  const size_t end = bytes.rfind(std::string("PK\5\6", 4));
  // 22 bytes is the fixed part of an end record. With less than that, the layout comes back with
  // end_found false and no records.
  if (end == std::string::npos || bytes.size() - end < 22) return layout;
  layout.end_found = true;
  layout.end_position = end;
  layout.directory_size = ziptest::Get32(bytes, end + 12);
  layout.directory_offset = ziptest::Get32(bytes, end + 16);
  // A ZIP64 locator takes 20 bytes right before the end record.
  if (end >= 20 && ziptest::Get32(bytes, end - 20) == 0x07064B50) {
    // Within the locator, offset 4 names the disk that holds the ZIP64 end record and offset 16
    // gives the number of disks. A count of 0 or 1 is taken as a single file.
    layout.spans_disks = ziptest::Get32(bytes, end - 16) != 0 || ziptest::Get32(bytes, end - 4) > 1;
  }
  // Follows the chain of central records from the stated offset until the signature or the 46
  // fixed bytes are missing. An offset past the end gives no records. Each step moves at least 46
  // bytes, so the walk ends.
  for (size_t at = layout.directory_offset; at + 46 <= bytes.size() && ziptest::Get32(bytes, at) == 0x02014B50;) {
    const size_t name_length = ziptest::Get16(bytes, at + 28);
    const size_t rest = name_length + ziptest::Get16(bytes, at + 30) + ziptest::Get16(bytes, at + 32);
    // Only the name has to fit. An extra field or comment running past the end still leaves the
    // record listed, and the loop condition then stops.
    if (at + 46 + name_length > bytes.size()) break;
    layout.records.push_back({bytes.substr(at + 46, name_length), ziptest::Get16(bytes, at + 6),
                              ziptest::Get16(bytes, at + 8)});
    at += 46 + rest;
  }
  return layout;
}

// A difference between a reader and its peers.
struct Disagreement {
  std::string reader;
  std::string kind;
  std::string name;
  std::string digest;  // of the bytes given, for kGivesUnknownBytes
};

constexpr char kListsUnknownName[] = "lists a name no peer lists";
constexpr char kGivesUnknownBytes[] = "gives bytes no peer gives";
constexpr char kModesDiffer[] = "direct and buffered reads differ";

// Known and justified differences: a disagreement is excused when its
// reader and kind match (empty matches any) and the test says so.
struct KnownDifference {
  // An empty string here, or in kind, leaves the decision to applies alone.
  const char* reader;
  const char* kind;
  std::function<bool(const Disagreement&, const Archive&, const Layout&)> applies;
  // Printed in the summary and part of the key under which excused cases are counted.
  const char* reason;
};

const std::vector<KnownDifference>& KnownDifferences() {
  // The first row that applies is the one counted, so the order decides which reason is reported,
  // not whether a case is excused.
  static const std::vector<KnownDifference> table = {
      {"", "",
       [](const Disagreement& d, const Archive&, const Layout& layout) {
         for (const Record& r : layout.records) {
           // The whole 16-bit field is compared, so 20 with a nonzero upper byte, such as 0x0114 =
           // 276, also qualifies.
           if (r.name == d.name && r.version_needed > 63) return true;
         }
         return false;
       },
       "the entry claims to need a version past 6.3, so Python refuses the archive and unzip the entry; "
       "ours go by the method (stored or deflated) and the CRC-32 instead"},
      {"", "",
       [](const Disagreement&, const Archive& a, const Layout& layout) {
         // 0xFFFFFFFF in either field says the real value is in the ZIP64 record, so the sum would
         // mean nothing. The addition is done in 64 bits because two 32-bit values could wrap.
         // With offset 1000 and size 200, an end record at 1200 fits and one at 1190 does not.
         const bool size_off = layout.end_found && layout.directory_offset != 0xFFFFFFFF &&
                               layout.directory_size != 0xFFFFFFFF &&
                               uint64_t{layout.directory_offset} + layout.directory_size != layout.end_position;
         // The mismatch alone excuses nothing: Python must also have refused the archive or listed
         // a different number of entries.
         return size_off && (!a.python.opened || a.python.names.size() != layout.records.size());
       },
       "the end record's directory size does not reach the end record: the peers place the directory by its "
       "size, ours read the records it counts from its offset, and check each entry"},
      {"", "",
       [](const Disagreement&, const Archive&, const Layout& layout) { return layout.spans_disks; },
       "the ZIP64 locator says the archive spans disks, which the peers refuse; ours read the one file "
       "there is and check every entry"},
      {"", kListsUnknownName, [](const Disagreement& d, const Archive&, const Layout&) { return d.name.empty(); },
       "an entry with an empty name: unzip cannot be asked for it and Python's zipfile did not open the archive; "
       "the engine lists what the records hold (the package library leaves it out), and the job-bag side uses "
       "no such name"},
      {"", kGivesUnknownBytes,
       [](const Disagreement& d, const Archive&, const Layout&) {
         // The test for an empty name comes first because back() needs at least one character.
         return !d.name.empty() && d.name.back() == '/' && d.digest == Digest("");
       },
       "a folder's own (empty) data: unzip, asked for a folder, gives what lies in it, and Python's zipfile did "
       "not open the archive"},
      {"", "",
       [](const Disagreement& d, const Archive& a, const Layout& layout) {
         const Record* r = layout.Find(d.name);
         bool foreign = false;
         for (char c : d.name) foreign = foreign || static_cast<unsigned char>(c) >= 0x80;
         // Flag bit 0x0800 marks a name as UTF-8, and a name that has it gets no excuse here.
         return !a.python.opened && r != nullptr && foreign && (r->flags & 0x0800) == 0;
       },
       "a name not flagged UTF-8 with bytes past ASCII, which unzip turns into others from the DOS code page "
       "and so cannot be asked for, and Python's zipfile did not open the archive"},
      {"", kGivesUnknownBytes,
       [](const Disagreement& d, const Archive& a, const Layout& layout) {
         return !a.python.opened && layout.RecordsNamedByUnzip(d.name) > 1;
       },
       "a name held by several records (to unzip, a record with an empty name bears the name before it): unzip "
       "gives their data joined, and Python's zipfile did not open the archive; ours give the first record's own "
       "bytes"},
  };
  return table;
}

// unzip knows names only up to their first NUL.
std::string AsUnzipNames(const std::string& name) { return name.substr(0, name.find('\0')); }

// One peer is enough: bytes count as known if either Python or unzip gave them under this name.
// For unzip the name is cut first, because its results are filed under the shortened form.
bool PeerGives(const Archive& a, const std::string& name, const std::string& digest) {
  for (const View* peer : {&a.python, &a.unzip}) {
    auto found = peer->reads.find(peer == &a.unzip ? AsUnzipNames(name) : name);
    if (found != peer->reads.end() && found->second.count(digest) != 0) return true;
  }
  return false;
}

// Looks through the listings and not the reads, so a name that unzip listed but was not asked for
// still counts.
bool PeerLists(const Archive& a, const std::string& name) {
  for (const View* peer : {&a.python, &a.unzip}) {
    const std::string wanted = peer == &a.unzip ? AsUnzipNames(name) : name;
    for (const std::string& listed : peer->names) {
      if (listed == wanted) return true;
    }
  }
  return false;
}

void Compare(const std::string& reader, const View& ours, const Archive& a, std::vector<Disagreement>& out) {
  std::set<std::string> reported;
  for (const std::string& name : ours.names) {
    // A repeated name is reported once for each reader.
    if (!PeerLists(a, name) && reported.insert(name).second) out.push_back({reader, kListsUnknownName, name, ""});
  }
  for (const auto& [name, digests] : ours.reads) {
    for (const std::string& digest : digests) {
      // A refusal is never a disagreement. Only bytes that were given have to be backed by a peer.
      if (digest != kRefused && !PeerGives(a, name, digest)) out.push_back({reader, kGivesUnknownBytes, name, digest});
    }
  }
}

std::string Printable(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[5];
      // Four visible characters and the final NUL fill the buffer exactly.
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  // The limit applies to the escaped text, so a name of 30 bytes that all need escaping becomes
  // 120 characters and is cut.
  return out.size() > 80 ? out.substr(0, 80) + "..." : out;
}

class ZipDifferentialTest : public testsupport::TempDirTest {};

TEST_F(ZipDifferentialTest, ReadersGiveOnlyWhatThePeersGive) {
  const char* mode = std::getenv("ZEB_DIFFERENTIAL");
  // Any value other than exactly "long" gives the short run.
  const bool long_form = mode != nullptr && std::string(mode) == "long";
  const char* seed_text = std::getenv("ZEB_DIFFERENTIAL_SEED");
  const std::string seed = seed_text != nullptr ? seed_text : "20240517";
  const int count = long_form ? 3000 : 300;
  const fs::path out = dir() / "archives";
  const fs::path script = testsupport::SourceDir() / "tests" / "zeblib" / "zip_differential.py";
  std::string log;
  // The script's error output is folded into log, so a failed start shows its cause in the
  // assertion message.
  ASSERT_EQ(testsupport::RunCommand("python3 " + ziptest::Quote(script) + " " + seed + " " + std::to_string(count) +
                                        " " + ziptest::Quote(out) + " 2>&1",
                                    &log),
            0)
      << log;
  const std::vector<Archive> archives = ReadPeers(out / "peers.txt");
  // Without this, a short or empty peers' file would pass by comparing too little.
  ASSERT_EQ(archives.size(), static_cast<size_t>(count));

  std::map<std::string, int> excused;
  std::map<std::string, int> unexplained;
  std::vector<std::string> details;
  int opened_by_peers = 0;
  for (const Archive& a : archives) {
    if (a.python.opened || a.unzip.opened) ++opened_by_peers;
    const std::string bytes = testsupport::ReadFile(out / a.file);
    const View buffered = EngineView(bytes, false);
    const View direct = EngineView(bytes, true);
    std::vector<Disagreement> found;
    Compare("engine", buffered, a, found);
    Compare("engine direct", direct, a, found);
    Compare("package library", PackageView(out / a.file), a, found);
    for (const auto& [name, digests] : buffered.reads) {
      auto other = direct.reads.find(name);
      // A name that one mode refused is skipped, as refusing is allowed. Digests start with a
      // digit and sort before kRefused, so the first element is kRefused only when the set holds
      // nothing else.
      if (other != direct.reads.end() && *digests.begin() != kRefused && *other->second.begin() != kRefused &&
          digests != other->second) {
        found.push_back({"engine", kModesDiffer, name, ""});
      }
    }
    // Worked out from the raw bytes, apart from the readers under test, so their view of the
    // archive cannot excuse their own results.
    const Layout layout = Inspect(bytes);
    for (const Disagreement& d : found) {
      const std::string key = d.reader + ": " + d.kind;
      const KnownDifference* known = nullptr;
      for (const KnownDifference& k : KnownDifferences()) {
        if ((*k.reader == '\0' || d.reader == k.reader) && (*k.kind == '\0' || d.kind == k.kind) &&
            k.applies(d, a, layout)) {
          known = &k;
          break;
        }
      }
      if (known != nullptr) {
        ++excused[key + " (" + known->reason + ")"];
        continue;
      }
      ++unexplained[key];
      // The list of examples stops at 40 to keep the report readable, while the counts above go
      // on.
      if (details.size() < 40) details.push_back(a.file + ": " + key + ": \"" + Printable(d.name) + "\"");
    }
  }

  std::string summary = "archives tried: " + std::to_string(archives.size()) + ", opened by a peer: " +
                        std::to_string(opened_by_peers) + "\n";
  for (const auto& [key, n] : excused) summary += "  known: " + key + ": " + std::to_string(n) + "\n";
  for (const auto& [key, n] : unexplained) summary += "  UNEXPLAINED: " + key + ": " + std::to_string(n) + "\n";
  for (const std::string& line : details) summary += "    " + line + "\n";
  // Printed on success too, so a growing number of excused cases can be noticed.
  std::printf("%s", summary.c_str());
  EXPECT_TRUE(unexplained.empty()) << summary;
}

}  // namespace
