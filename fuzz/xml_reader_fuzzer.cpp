// Feeds arbitrary bytes to the XML reader. The first byte shapes the stream
// and the handler: how many bytes each read hands out (including reads that
// break the fill rule), whether the stream fails part-way, and after how many
// events the handler throws.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/XMLParser.h"

namespace {

class FuzzHandler : public zeblib::XMLHandler {
 public:
  explicit FuzzHandler(int throwAfter) : remaining_(throwAfter) {}

  void StartElement(const vendra::tqs::TqString& uri, const vendra::tqs::TqString& local,
                    const zeblib::XMLAttributeMap& attributes) override {
    Touch(uri.UTF16Count() + local.UTF16Count() + attributes.size());
  }
  void EndElement(const vendra::tqs::TqString& uri, const vendra::tqs::TqString& local) override {
    Touch(uri.UTF16Count() + local.UTF16Count());
  }
  void Characters(const vendra::tqs::TqString& text, uint32_t length) override { Touch(text.UTF16Count() + length); }
  void StartCDATA() override { Touch(0); }
  void EndCDATA() override { Touch(0); }
  void ProcessingInstruction(const vendra::tqs::TqString& target, const vendra::tqs::TqString& data) override {
    Touch(target.UTF16Count() + data.UTF16Count());
  }
  void StartNamespace(const vendra::tqs::TqString& prefix, const vendra::tqs::TqString& uri) override {
    Touch(prefix.UTF16Count() + uri.UTF16Count());
  }
  void EndNamespace(const vendra::tqs::TqString& prefix) override { Touch(prefix.UTF16Count()); }

  size_t total() const { return total_; }

 private:
  void Touch(size_t n) {
    total_ += n;
    if (remaining_ > 0 && --remaining_ == 0) throw std::runtime_error("stop");
  }
  int remaining_;
  size_t total_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  auto stream = zeblib::MakeSmart<testsupport::MemoryInputStream>(text);
  static const uint32_t kChunks[] = {1024, 1, 7, 1000};
  stream->SetMaxChunk(kChunks[control & 3]);
  if (control & 4) stream->FailAfter(text.size() / 2);

  FuzzHandler handler((control >> 3) & 15);  // 0: never throws
  zeblib::SmartPtr<zeblib::IXMLParser> parser = zeblib::CreateXMLParser();
  parser->Parse(stream.Get(), (control & 0x80) ? nullptr : &handler);
  return 0;
}
