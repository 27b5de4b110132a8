// A pkg::IXMLParser over the system's expat, for the tests: the library
// itself is given its parser by the host. No namespace processing, as the
// contract asks. block_size decides how ParseStream feeds the document, so
// tests can split texts at any byte.
#ifndef TESTS_PKG_EXPATXMLPARSER_H_
#define TESTS_PKG_EXPATXMLPARSER_H_

#include <expat.h>

#include <cstddef>

#include "pkg/IXMLParser.h"

namespace pkgtest {

class ExpatXMLParser : public pkg::IXMLParser {
 public:
  explicit ExpatXMLParser(size_t block_size = 4096) : block_size_(block_size) {}
  ~ExpatXMLParser() override;

  int Initialize(pkg::IXMLParser_EventHandler* handler) override;
  int Parse(const char* bytes, uint32_t length, bool is_final) override;
  int ParseStream(std::istream& in) override;
  bool GetPosition(int* line, int* column) override;
  int Free() override;

 private:
  size_t block_size_;
  XML_Parser parser_ = nullptr;
  pkg::IXMLParser_EventHandler* handler_ = nullptr;
};

}  // namespace pkgtest

#endif  // TESTS_PKG_EXPATXMLPARSER_H_
