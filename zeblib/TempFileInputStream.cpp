#include "zeblib/TempFileInputStream.h"

#include "zeblib/StreamException.h"
#include "zeblib/StreamFactories.h"

namespace zeblib {

using vendra::tqs::TqBoolAttribute;

TempFileInputStream::TempFileInputStream(const vendra::tqs::TqFile& file)
    : inner_(CreateInputStreamForFile(file)), file_(file) {
  if (!inner_) throw StreamException("Failed to open temporary file");
}

TempFileInputStream::~TempFileInputStream() {
  try {
    inner_.Reset();  // closed before it is deleted
    if (file_.Exists()) {
      file_.SetAttribute(TqBoolAttribute::kReadOnly, false);
      file_.Delete();
    }
  } catch (...) {
    // A destructor has no one to tell; the file is left behind.
  }
}

}  // namespace zeblib
