// Helpers for the ZIP engine's tests: archives laid out byte by byte (so that
// hostile ones can be made without any tool), and the outside tools (python3
// zipfile, zip, unzip) run over files in a test folder.
#ifndef TESTS_ZEBLIB_ZIPTESTSUPPORT_H_
#define TESTS_ZEBLIB_ZIPTESTSUPPORT_H_

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/RawDeflate.h"
#include "tests/support/TempDir.h"
#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/SmartPtr.h"
#include "zeblib/Stream.h"

namespace ziptest {

using testsupport::RawDeflate;

// Seeded bytes that do not compress.
inline std::string Random(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// Lines of text that compress well.
inline std::string Text(size_t size) {
  std::string s;
  for (size_t i = 0; s.size() < size; ++i) s += "line " + std::to_string(i % 97) + " of some text\n";
  s.resize(size);
  return s;
}

inline uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

inline void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

inline void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline uint16_t Get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

inline uint32_t Get32(const std::string& s, size_t at) {
  return Get16(s, at) | (static_cast<uint32_t>(Get16(s, at + 2)) << 16);
}

inline void Patch16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

inline void Patch32(std::string& s, size_t at, uint32_t v) {
  Patch16(s, at, static_cast<uint16_t>(v));
  Patch16(s, at + 2, static_cast<uint16_t>(v >> 16));
}

// One entry of a hand-made archive. The declared fields default to the
// truth about `data`; a test overrides them to lie.
struct RawEntry {
  std::string name;
  std::string data;
  uint16_t method = 0;
  uint16_t flags = 0;
  uint16_t date = 0x5A21;  // 2025-01-01
  uint16_t time = 0x6000;  // 12:00:00
  std::string local_extra;
  std::string central_extra;
  std::string comment;
  std::optional<std::string> payload;  // the bytes stored after the header; default: data, deflated for 8
  std::optional<uint32_t> crc;
  std::optional<uint32_t> compressed_size;
  std::optional<uint32_t> uncompressed_size;
  std::optional<uint32_t> local_offset;  // where the central header says the entry is
};

// Lays out local headers, then the central directory, then the end record.
struct RawArchive {
  std::vector<RawEntry> entries;
  std::string comment;
  std::optional<uint16_t> disk_entries;
  std::optional<uint16_t> total_entries;
  std::optional<uint32_t> directory_offset;

  RawEntry& Add(std::string name, std::string data, uint16_t method = 0) {
    entries.push_back(RawEntry{});
    entries.back().name = std::move(name);
    entries.back().data = std::move(data);
    entries.back().method = method;
    return entries.back();
  }

  std::string Build() const {
    std::string out;
    std::vector<uint32_t> offsets;
    std::vector<std::string> payloads;
    for (const RawEntry& e : entries) {
      std::string payload = e.payload ? *e.payload : (e.method == 8 ? RawDeflate(e.data) : e.data);
      offsets.push_back(static_cast<uint32_t>(out.size()));
      Put32(out, 0x04034B50);
      Put16(out, 20);
      Put16(out, e.flags);
      Put16(out, e.method);
      Put16(out, e.time);
      Put16(out, e.date);
      Put32(out, e.crc.value_or(Crc(e.data)));
      Put32(out, e.compressed_size.value_or(static_cast<uint32_t>(payload.size())));
      Put32(out, e.uncompressed_size.value_or(static_cast<uint32_t>(e.data.size())));
      Put16(out, static_cast<uint16_t>(e.name.size()));
      Put16(out, static_cast<uint16_t>(e.local_extra.size()));
      out += e.name + e.local_extra + payload;
      payloads.push_back(std::move(payload));
    }
    uint32_t directory = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      const RawEntry& e = entries[i];
      Put32(out, 0x02014B50);
      Put16(out, 20);
      Put16(out, 20);
      Put16(out, e.flags);
      Put16(out, e.method);
      Put16(out, e.time);
      Put16(out, e.date);
      Put32(out, e.crc.value_or(Crc(e.data)));
      Put32(out, e.compressed_size.value_or(static_cast<uint32_t>(payloads[i].size())));
      Put32(out, e.uncompressed_size.value_or(static_cast<uint32_t>(e.data.size())));
      Put16(out, static_cast<uint16_t>(e.name.size()));
      Put16(out, static_cast<uint16_t>(e.central_extra.size()));
      Put16(out, static_cast<uint16_t>(e.comment.size()));
      Put16(out, 0);
      Put16(out, 0);
      Put32(out, 0);
      Put32(out, e.local_offset.value_or(offsets[i]));
      out += e.name + e.central_extra + e.comment;
    }
    uint32_t directory_size = static_cast<uint32_t>(out.size()) - directory;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, disk_entries.value_or(static_cast<uint16_t>(entries.size())));
    Put16(out, total_entries.value_or(static_cast<uint16_t>(entries.size())));
    Put32(out, directory_size);
    Put32(out, directory_offset.value_or(directory));
    Put16(out, static_cast<uint16_t>(comment.size()));
    out += comment;
    return out;
  }
};

inline zeblib::SmartPtr<zeblib::InputStream> MemoryIn(std::string bytes) {
  return zeblib::MakeSmart<testsupport::MemoryInputStream>(std::move(bytes));
}

// Reads a stream to its end through a small buffer, as callers do.
inline std::string ReadAll(zeblib::InputStream& stream, uint32_t chunk = 1000) {
  std::string out;
  std::string buffer(chunk, '\0');
  while (uint32_t n = stream.Read(buffer.data(), chunk)) out.append(buffer.data(), n);
  return out;
}

// Runs a python3 program with the given arguments; its output in *out.
inline int RunPython(const std::filesystem::path& dir, const std::string& program, const std::string& args,
                     std::string* out = nullptr) {
  std::filesystem::path script = dir / "check.py";
  testsupport::WriteFile(script, program);
  return testsupport::RunCommand("python3 '" + script.string() + "' " + args, out);
}

inline std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace ziptest

#endif  // TESTS_ZEBLIB_ZIPTESTSUPPORT_H_
