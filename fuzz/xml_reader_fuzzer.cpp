// Feeds arbitrary bytes to the XML reader. The first byte shapes the stream
// and the handler: how many bytes each read hands out (including reads that
// break the fill rule), whether the stream fails part-way, and after how many
// events the handler throws.
//
// What it asserts: every stream that keeps the fill rule gives the same
// events and the same answer; a parse stopped by a throwing handler, or by a
// failing stream in a well-formed document, gave, up to where it stopped,
// the events of the whole parse.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/XMLParser.h"

namespace {

using fuzzsupport::Check;

// Each event as text; adjacent character data joins into one event, since
// where expat splits it depends on where its input was cut.
class RecordingHandler : public zeblib::XMLHandler {
 public:
  explicit RecordingHandler(int throw_after) : remaining_(throw_after) {}

  void StartElement(const vendra::tqs::TqString& uri, const vendra::tqs::TqString& local,
                    const zeblib::XMLAttributeMap& attributes) override {
    std::string event = "<" + Text(uri) + "|" + Text(local);
    for (const auto& [name, value] : attributes) event += " " + Text(name) + "=" + Text(value);
    Add(event);
  }
  void EndElement(const vendra::tqs::TqString& uri, const vendra::tqs::TqString& local) override {
    Add("/" + Text(uri) + "|" + Text(local));
  }
  void Characters(const vendra::tqs::TqString& text, uint32_t) override {
    Count();
    if (!events.empty() && events.back()[0] == '#') {
      events.back() += Text(text);
    } else {
      events.push_back("#" + Text(text));
    }
  }
  void StartCDATA() override { Add("[["); }
  void EndCDATA() override { Add("]]"); }
  void ProcessingInstruction(const vendra::tqs::TqString& target, const vendra::tqs::TqString& data) override {
    Add("?" + Text(target) + " " + Text(data));
  }
  void StartNamespace(const vendra::tqs::TqString& prefix, const vendra::tqs::TqString& uri) override {
    Add("+" + Text(prefix) + "=" + Text(uri));
  }
  void EndNamespace(const vendra::tqs::TqString& prefix) override { Add("-" + Text(prefix)); }

  std::vector<std::string> events;

 private:
  static std::string Text(const vendra::tqs::TqString& text) { return vendra::tqs::ToUTF8(text); }
  void Add(std::string event) {
    Count();
    events.push_back(std::move(event));
  }
  void Count() {
    if (remaining_ > 0 && --remaining_ == 0) throw std::runtime_error("stop");
  }
  int remaining_;
};

struct Parse {
  bool accepted = false;
  std::vector<std::string> events;
};

Parse Run(const std::string& text, uint32_t max_chunk, size_t fail_after, int throw_after, bool handler) {
  auto stream = zeblib::MakeSmart<testsupport::MemoryInputStream>(text);
  stream->SetMaxChunk(max_chunk);
  stream->FailAfter(fail_after);
  RecordingHandler recorder(throw_after);
  Parse parse;
  parse.accepted = zeblib::CreateXMLParser()->Parse(stream.Get(), handler ? &recorder : nullptr);
  parse.events = recorder.events;
  return parse;
}

// `part` stopped early: its events begin the whole list, the last one
// possibly cut short inside character data.
void CheckPrefix(const Parse& part, const Parse& whole) {
  Check(part.events.size() <= whole.events.size());
  for (size_t i = 0; i < part.events.size(); ++i) {
    const std::string& a = part.events[i];
    const std::string& b = whole.events[i];
    const bool last = i + 1 == part.events.size();
    Check(a == b || (last && a[0] == '#' && b.compare(0, a.size(), a) == 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr size_t kNever = std::numeric_limits<size_t>::max();

  const Parse whole = Run(text, std::numeric_limits<uint32_t>::max(), kNever, 0, true);
  for (uint32_t chunk : {1024u, 4096u}) {
    const Parse same = Run(text, chunk, kNever, 0, true);
    Check(same.accepted == whole.accepted && same.events == whole.events);
  }

  // Reads that break the fill rule end the document early: only no crash.
  static const uint32_t kShortChunks[] = {1, 7, 1000, 1023};
  static_cast<void>(Run(text, kShortChunks[control & 3], kNever, 0, (control & 0x80) == 0));

  const int throw_after = (control >> 3) & 15;  // 0: never throws
  if (throw_after > 0) {
    const Parse stopped = Run(text, 1024, kNever, throw_after, true);
    CheckPrefix(stopped, whole);
    // Accepted only when the handler never came to throw.
    if (stopped.accepted) Check(stopped.events == whole.events && whole.accepted);
  }
  if (control & 4) {
    // Of a document that is not well-formed, expat may hold back character
    // data that a cut-off copy delivers before its own error.
    const Parse failed = Run(text, 1024, text.size() / 2, 0, true);
    if (whole.accepted) CheckPrefix(failed, whole);
    Check(!failed.accepted || text.empty());
  }
  return 0;
}
