/*
 * Moves a URI's text through a stream in either direction, as a byte count and then the bytes. A
 * read builds a separate string and replaces the stored one only once every byte has arrived.
 */
#include "platform/host/URI.h"

#include <algorithm>
#include <limits>

#include "platform/host/Stream.h"

void URI::ReadWrite(IQzStream* stream) {
  if (!stream) return;
  if (stream->IsReading()) {
    // If the stream leaves this untouched, the test below ends the read with text_ unchanged.
    uint32_t length = std::numeric_limits<uint32_t>::max();
    stream->XferUInt32(length);
    if (length == std::numeric_limits<uint32_t>::max()) return;
    // Grow by pieces, so a damaged length costs no more than the bytes there are.
    std::string text;
    while (text.size() < length) {
      const size_t piece = std::min<size_t>(length - text.size(), 1 << 16);
      const size_t at = text.size();
      text.resize(at + piece);
      if (!stream->XferExactly(reinterpret_cast<uint8_t*>(text.data() + at),
                               static_cast<int32_t>(piece))) {
        return;
      }
    }
    text_ = std::move(text);
    return;
  }
  uint32_t length = static_cast<uint32_t>(text_.size());
  stream->XferUInt32(length);
  stream->XferExactly(reinterpret_cast<uint8_t*>(text_.data()), static_cast<int32_t>(length));
}
