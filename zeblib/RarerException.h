// The exception of the library's ZIP engine.
//
// The archive reader and writers raise it with one of a fixed set of
// messages; the package readers and writers above them catch it and turn it
// into a Result. It owns a copy of its message.
#ifndef ZEBLIB_RAREREXCEPTION_H_
#define ZEBLIB_RAREREXCEPTION_H_

#include <exception>
#include <string>

namespace zeblib {

class RarerException : public std::exception {
 public:
  explicit RarerException(std::string message) : message_(std::move(message)) {}
  ~RarerException() override;

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace zeblib

#endif  // ZEBLIB_RAREREXCEPTION_H_
