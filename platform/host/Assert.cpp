/*
 * Appends each reported assertion to one process-wide list, which AssertLog copies out, searches
 * or empties.
 */
#include "platform/host/Assert.h"

#include <algorithm>

namespace host {
namespace {

// Built on first use, so a report made during static initialization finds a ready list.
std::vector<AssertRecord>& Log() {
  static std::vector<AssertRecord> log;
  return log;
}

}  // namespace

std::vector<AssertRecord> AssertLog::Records() { return Log(); }

std::vector<std::string> AssertLog::Messages() {
  std::vector<std::string> messages;
  for (const AssertRecord& record : Log()) messages.push_back(record.message);
  return messages;
}

bool AssertLog::Contains(const std::string& message) {
  const auto& log = Log();
  return std::any_of(log.begin(), log.end(),
                     [&](const AssertRecord& r) { return r.message == message; });
}

void AssertLog::Clear() { Log().clear(); }

}  // namespace host

void ASSERT_FUNC(const char* message, const char* sourceFile, int line) {
  // Null becomes an empty string, since std::string can't be built from a null pointer.
  host::Log().push_back({message ? message : "", sourceFile ? sourceFile : "", line});
}
