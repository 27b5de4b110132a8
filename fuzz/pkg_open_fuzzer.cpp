// Feeds arbitrary bytes to the package library as a package file: opens it,
// walks every entry, reads each file (inflating it, and again raw), seeks in
// it, and reads its properties, "META-INF/pkgproperties.xml" included; then
// changes the package and saves it in place (with its compaction), commits
// an update, and opens what it wrote.
//
// What it asserts: an entry read to its end without failure has the size and
// CRC-32 of its record; a read again from 0 after seeks gives the same bytes,
// and the last bytes after a seek from the end are its end; what the package
// saved reopens with the names it listed, less the one removed and with the
// one added, and every entry that read whole still reads the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/PkgMemoryFile.h"
#include "pkg/IPackage.h"
#include "pkg/IPkgStream.h"
#include "pkg/PackageException.h"
#include "pkg/PkgOpenMode.h"
#include "pkg/PkgPropertyId.h"
#include "pkg/PkgPropertyMgr.h"
#include "pkg/zip/ZipPackageFactory.h"
#include "tests/pkg/ExpatXMLParser.cpp"  // the tests' parser over expat

namespace {

using fuzzsupport::Check;

constexpr size_t kMaxRead = 1 << 20;
constexpr char kAdded[] = "fuzz/added.txt";
constexpr char kAddedText[] = "added by the fuzz target";

// Up to kMaxRead bytes; false when the stream failed or stopped short of
// its end.
bool ReadOut(pkg::IPkgStream& stream, std::string& out) {
  char buffer[4096];
  try {
    while (out.size() < kMaxRead) {
      stream.read(buffer, sizeof buffer);
      if (stream.gcount() <= 0) break;
      out.append(buffer, static_cast<size_t>(stream.gcount()));
    }
  } catch (const pkg::PackageException&) {
    return false;
  }
  return !stream.bad() && out.size() < kMaxRead;
}

void ReadProperties(pkg::IPkgFile& file) {
  for (uint32_t key : {pkg::PkgPropDosDate, pkg::PkgPropDosTime, pkg::PkgPropTypeCreator,
                       pkg::PkgPropDateTime, pkg::PkgPropMacType, pkg::PkgPropMacCreator}) {
    try {
      file.GetProperty(key);
    } catch (const pkg::PackageException&) {
    }
  }
}

// Reads the file every way; its bytes when a whole read succeeded.
bool Visit(pkg::IPkgFile& file, std::string& whole) {
  ReadProperties(file);
  bool good = false;
  try {
    auto stream = file.OpenStream(pkg::kPkgModeIn, false);
    stream->exceptions(std::ios::badbit);
    good = ReadOut(*stream, whole);
    if (good) {
      Check(whole.size() == file.GetSize());
      Check(fuzzsupport::Crc32(whole) == file.GetCrc32());
      stream->clear();
      stream->seekg(-3, std::ios::end);
      std::string tail;
      if (whole.size() >= 3 && ReadOut(*stream, tail)) Check(tail == whole.substr(whole.size() - 3));
      stream->clear();
      stream->seekg(0);
      std::string again;
      if (ReadOut(*stream, again)) Check(again == whole);
    }
    stream->Close();
  } catch (const pkg::PackageException&) {
  }
  try {
    auto raw = file.OpenStream(pkg::kPkgModeIn, true);
    std::string bytes;
    ReadOut(*raw, bytes);
    raw->Close();
  } catch (const pkg::PackageException&) {
  }
  return good;
}

struct Listing {
  std::vector<std::string> names;
  std::map<std::string, std::string> good;  // files that read whole
};

// The package library rewrites its own properties document when it saves,
// so that one is read but not compared.
Listing List(pkg::IPackage& package) {
  Listing listing;
  for (auto it = package.GetEntryIterator(nullptr, ""); it->IsValid(); it->Next()) {
    auto entry = it->GetEntry();
    if (entry->GetName() == pkg::kPkgPropertiesPath) {
      std::string ignored;
      Visit(*entry->AsFile(), ignored);
      continue;
    }
    listing.names.push_back(entry->GetName());
    std::string bytes;
    if (entry->GetType() == pkg::kPkgEntryFile && Visit(*entry->AsFile(), bytes)) {
      listing.good.emplace(entry->GetName(), std::move(bytes));
    }
  }
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

std::shared_ptr<pkg::IPackage> Open(const std::shared_ptr<fuzzsupport::PkgMemoryFile>& file) {
  static pkgtest::ExpatXMLParser parser;
  return pkg::zip::ZipPackageFactory::GetInstance()->NewPackage(file, nullptr, &parser);
}

// Removes the first listed file other than "mimetype", adds one, saves in
// place and commits one more update; the name removed, or "" for none.
std::string Change(pkg::IPackage& package, const Listing& listing) {
  std::string removed;
  for (const std::string& name : listing.names) {
    if (name != "mimetype" && package.GetEntryType(name) == pkg::kPkgEntryFile) {
      removed = name;
      break;
    }
  }
  if (!removed.empty()) package.GetFile(removed, true)->Remove();
  auto added = package.GetFile(kAdded, false);
  auto out = added->OpenStream(pkg::kPkgModeOut, false);
  out->write(kAddedText, sizeof kAddedText - 1);
  out->Close();
  package.Save();
  package.BeginUpdate();
  package.SetProperty(pkg::PkgPropZipComment, "fuzz");
  package.CommitUpdate();
  return removed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = std::make_shared<fuzzsupport::PkgMemoryFile>(std::string(reinterpret_cast<const char*>(data), size));
  Listing before;
  std::string removed;
  try {
    auto package = Open(file);
    package->GetMimeType();
    package->GetProperty(pkg::PkgPropZipComment);
    before = List(*package);
    // Names already taken by what the change adds make its outcome another story.
    if (std::find(before.names.begin(), before.names.end(), kAdded) != before.names.end()) return 0;
    removed = Change(*package, before);
    package->Close();
  } catch (const pkg::PackageException&) {
    return 0;  // refusing a damaged package, or refusing to change it, is the expected outcome
  }

  std::vector<std::string> expected;
  for (const std::string& name : before.names) {
    if (name != removed) expected.push_back(name);
  }
  expected.push_back(kAdded);
  std::sort(expected.begin(), expected.end());
  auto saved = std::make_shared<fuzzsupport::PkgMemoryFile>(file->bytes(), pkg::kPkgOpenRead);
  std::shared_ptr<pkg::IPackage> again;
  try {
    again = Open(saved);
  } catch (const pkg::PackageException&) {
    Check(false);  // what the library saved it must open
  }
  const Listing after = List(*again);
  Check(after.names == expected);
  for (const auto& [name, bytes] : before.good) {
    if (name == removed) continue;
    auto found = after.good.find(name);
    Check(found != after.good.end() && found->second == bytes);
  }
  auto found = after.good.find(kAdded);
  Check(found != after.good.end() && found->second == kAddedText);
  return 0;
}
