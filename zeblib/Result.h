// Result: the status value that every fallible operation of the job-bag library returns.
//
// A Result wraps one unsigned 32-bit code. The named codes below are the only
// ones the library produces; the host side reads them as numbers, so their
// values never change. Zero is success.
//
// A Result must be looked at: one dropped on purpose is written
// static_cast<void>(...) with the reason beside it.
#ifndef ZEBLIB_RESULT_H_
#define ZEBLIB_RESULT_H_

#include <cstdint>
#include <ostream>

namespace zeblib {

class [[nodiscard]] Result {
 public:
  constexpr Result() = default;
  constexpr explicit Result(uint32_t code) : code_(code) {}

  constexpr uint32_t Code() const { return code_; }
  constexpr bool IsOk() const { return code_ == 0; }
  constexpr bool Failed() const { return code_ != 0; }

  constexpr bool operator==(const Result& other) const = default;

  // The code's constant name ("kResultIOError"), or "unknown" for a code the
  // library never produces. For logs and test output only.
  const char* Name() const;

 private:
  uint32_t code_ = 0;
};

inline constexpr Result kResultOk{0};
inline constexpr Result kResultFailed{1};           // general failure, or an exception caught
inline constexpr Result kResultInvalidArgument{2};  // a required object null, an index out of range
inline constexpr Result kResultEntryNotFound{3};    // a package entry or asset file is missing
inline constexpr Result kResultNoStream{4};         // no stream could be opened or created
inline constexpr Result kResultIOError{5};          // a read or write moved fewer bytes than asked
inline constexpr Result kResultCannotResolve{6};    // a URI or path did not resolve; a file not made
inline constexpr Result kResultItemNotFound{7};     // no asset with this index or identifier
inline constexpr Result kResultDuplicateId{8};      // an asset with this identifier exists already
inline constexpr Result kResultAlreadyUpdating{9};  // an update or export is already begun
inline constexpr Result kResultNotUpdating{10};     // no update or export is begun
inline constexpr Result kResultCancelled{11};       // exploding stopped by the conflict resolver

inline const char* Result::Name() const {
  static constexpr const char* kNames[] = {
      "kResultOk",           "kResultFailed",        "kResultInvalidArgument", "kResultEntryNotFound",
      "kResultNoStream",     "kResultIOError",       "kResultCannotResolve",   "kResultItemNotFound",
      "kResultDuplicateId",  "kResultAlreadyUpdating", "kResultNotUpdating",   "kResultCancelled"};
  return code_ < sizeof(kNames) / sizeof(kNames[0]) ? kNames[code_] : "unknown";
}

// Lets test frameworks print a Result by name.
inline std::ostream& operator<<(std::ostream& out, const Result& result) {
  return out << result.Name() << " (" << result.Code() << ")";
}

}  // namespace zeblib

#endif  // ZEBLIB_RESULT_H_
