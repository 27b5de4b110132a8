// StreamException: thrown only while a stream is being built (a temporary-file
// stream whose file cannot be opened). The factories catch it, so it never
// leaves the library.
#ifndef ZEBLIB_STREAMEXCEPTION_H_
#define ZEBLIB_STREAMEXCEPTION_H_

#include <exception>
#include <string>
#include <utility>

namespace zeblib {

class StreamException : public std::exception {
 public:
  explicit StreamException(std::string message) : message_(std::move(message)) {}

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

}  // namespace zeblib

#endif  // ZEBLIB_STREAMEXCEPTION_H_
