#include "pkg/zip/ZpDeflateStates.h"

#include <cstring>

#include "pkg/BaseAppContext.h"

namespace pkg::zip {

ZpDeflateStates::~ZpDeflateStates() {
  if (spare_ != nullptr) deflateEnd(spare_.get());
}

std::unique_ptr<z_stream> ZpDeflateStates::Take(int level, int windowBits, int memLevel, int strategy) {
  if (spare_ != nullptr && level == level_ && windowBits == window_bits_ && memLevel == mem_level_ &&
      strategy == strategy_) {
    std::unique_ptr<z_stream> state = std::move(spare_);
    if (deflateReset(state.get()) == Z_OK) return state;
    deflateEnd(state.get());
  }
  auto state = std::make_unique<z_stream>();
  std::memset(state.get(), 0, sizeof(z_stream));
  state->zalloc = &BaseAppContext::ZlibAlloc;
  state->zfree = &BaseAppContext::ZlibFree;
  if (deflateInit2(state.get(), level, Z_DEFLATED, windowBits, memLevel, strategy) != Z_OK) return nullptr;
  level_ = level;
  window_bits_ = windowBits;
  mem_level_ = memLevel;
  strategy_ = strategy;
  return state;
}

void ZpDeflateStates::Give(std::unique_ptr<z_stream> state) {
  if (state == nullptr) return;
  if (spare_ != nullptr) deflateEnd(spare_.get());
  spare_ = std::move(state);
}

}  // namespace pkg::zip
